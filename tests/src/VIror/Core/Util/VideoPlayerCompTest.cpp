/*
 * Checks a component that drives a video player and passes its events on through an event manager.
 * It adds a player to its object when none was set, uses the given one otherwise, and stops
 * forwarding once destroyed.
 */
#include "VIror/Core/Util/VideoPlayerComp.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"

class VideoPlayerComp : public testing_support::EngineTest {};

TEST_F(VideoPlayerComp, RaisesPrepareAndLoopEventsAndStopsWhenDestroyed) {
    engine::Time::UseFixedStep(0.25f);
    engine::VideoClip clip("intro", 0.5);
    engine::GameObject* go = engine::GameObject::Create("video");
    auto* comp = go->AddComponent<VIror::VideoPlayerComp>();
    ASSERT_NE(comp->GetVPlayer(), nullptr);
    EXPECT_EQ(go->GetComponent<engine::VideoPlayer>(), comp->GetVPlayer());

    std::vector<std::string> seen;
    auto record = VIror::EventCallback1([&](VIror::EventContext* ctx) {
        seen.push_back(ctx->type);
        EXPECT_FALSE(ctx->data.has_value());
    });
    comp->GetEventManager()->AddEventListener("PrepareCompleted", record);
    comp->GetEventManager()->AddEventListener("LoopPointReached", record);
    engine::VideoPlayer* player = comp->GetVPlayer();
    player->SetClip(&clip);
    player->SetLooping(true);
    player->Play();
    // Five steps of 0.25 s make 1.25 s, which has room for two ends of the 0.5 s clip but not for
    // a third.
    Frames(5);
    EXPECT_THAT(seen, testing::ElementsAre("PrepareCompleted", "LoopPointReached", "LoopPointReached"));

    engine::Object::DestroyImmediate(comp);
    Frames(4);  // the player goes on looping; nothing reaches the destroyed component
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(VideoPlayerComp, UsesThePlayerAlreadySet) {
    engine::GameObject* go = engine::GameObject::Create("video");
    // While the object is inactive the component does not wake, so its player can be assigned
    // before it would add one of its own.
    go->SetActive(false);
    auto* own = go->AddComponent<engine::VideoPlayer>();
    auto* comp = go->AddComponent<VIror::VideoPlayerComp>();
    comp->vPlayer = own;
    go->SetActive(true);
    EXPECT_EQ(go->GetComponents<engine::VideoPlayer>().size(), 1u);
}
