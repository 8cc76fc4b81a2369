// Tracks of the animation state: set and queued entries, the order of their callbacks, loops,
// clearing, time scale, mixing, and callbacks that change the state while it runs.
#include "engine/skeleton/AnimationState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/FigureSkeleton.h"
#include "engine/base/Error.h"
#include "engine/skeleton/Skeleton.h"

using namespace engine;

namespace {

class AnimationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        asset = skeleton_test::Figure();
        state = std::make_unique<AnimationState>(asset->GetSkeletonData());
        state->Start.Add([this](TrackEntry& e) { log.push_back("start " + e.GetAnimationName()); });
        state->Complete.Add([this](TrackEntry& e) { log.push_back("complete " + e.GetAnimationName()); });
        state->End.Add([this](TrackEntry& e) { log.push_back("end " + e.GetAnimationName()); });
        state->Event.Add([this](TrackEntry& e, const SkeletonEvent& ev) {
            log.push_back("event " + e.GetAnimationName() + " " + ev.GetName() + " " + std::to_string(ev.intValue));
        });
    }
    void Steps(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) state->Update(dt);
    }
    std::unique_ptr<SkeletonDataAsset> asset;
    std::unique_ptr<AnimationState> state;
    std::vector<std::string> log;
};

TEST_F(AnimationStateTest, QueuedEntryFollowsTheFirstWithCallbacksInOrder) {
    state->SetAnimation(0, "idle", false);
    state->AddAnimation(0, "jump", false, 0);
    EXPECT_EQ(state->GetCurrent(0)->GetAnimationName(), "idle");
    Steps(18);  // 1.8 s: idle's 1 s, then jump's 0.5 s and a little more
    const std::vector<std::string> expected = {
        "start idle", "event idle step 7", "complete idle", "end idle", "start jump", "event jump shout 3",
        "complete jump"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(state->GetCurrent(0)->GetAnimationName(), "jump");  // a finished entry stays current
    EXPECT_NEAR(state->GetCurrent(0)->GetTrackTime(), 0.8f, 1e-4f);
}

TEST_F(AnimationStateTest, LoopingEntryCompletesEveryPassAndQueuedEntryWaitsForThePassEnd) {
    state->SetAnimation(0, "jump", true);
    Steps(9, 0.125f);  // 1.125 s: two passes of 0.5 s, the event at 0.25 of each
    EXPECT_EQ(std::count(log.begin(), log.end(), "complete jump"), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "event jump shout 3"), 2);
    log.clear();
    state->AddAnimation(0, "idle", false, 0);  // starts at the end of the third pass (1.5 s)
    Steps(2, 0.125f);
    EXPECT_EQ(state->GetCurrent(0)->GetAnimationName(), "jump");
    Steps(1, 0.125f);
    EXPECT_EQ(state->GetCurrent(0)->GetAnimationName(), "idle");
    const std::vector<std::string> expected = {"event jump shout 3", "complete jump", "end jump", "start idle"};
    EXPECT_EQ(log, expected);
    EXPECT_NEAR(state->GetCurrent(0)->GetTrackTime(), 0, 1e-5f);
}

TEST_F(AnimationStateTest, SetReplacesClearEndsAndTracksAreIndependent) {
    state->SetAnimation(0, "idle", true);
    state->AddAnimation(0, "jump", false, 0);  // dropped by the next set: never starts
    state->SetAnimation(0, "walk", true);
    state->SetAnimation(2, "jump", false);
    EXPECT_EQ(state->GetTrackCount(), 3);
    EXPECT_EQ(state->GetCurrent(1), nullptr);
    state->ClearTrack(0);
    state->ClearTrack(1);  // nothing on it
    EXPECT_EQ(state->GetCurrent(0), nullptr);
    EXPECT_EQ(state->GetCurrent(2)->GetAnimationName(), "jump");
    const std::vector<std::string> expected = {"start idle", "end idle", "start walk", "start jump", "end walk"};
    EXPECT_EQ(log, expected);
    try {
        state->SetAnimation(0, "fly", true);
        FAIL() << "an unknown animation was set";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Animation not found: fly");
    }
    EXPECT_THROW(state->AddAnimation(0, "fly", true, 0), Error);
}

TEST_F(AnimationStateTest, TimeScalesMultiply) {
    state->SetTimeScale(0);
    TrackEntry& e = state->SetAnimation(0, "idle", true);
    Steps(5);
    EXPECT_EQ(e.GetTrackTime(), 0);
    state->SetTimeScale(2);
    e.SetTimeScale(0.5f);
    Steps(5);
    EXPECT_NEAR(e.GetTrackTime(), 0.5f, 1e-5f);
}

TEST_F(AnimationStateTest, MixBlendsLinearlyFromThePreviousEntry) {
    Skeleton s(asset->GetSkeletonData());
    state->SetAnimation(0, "idle", false);
    Steps(10);  // idle at its end: body turned 90
    state->SetDefaultMix(0.4f);
    TrackEntry& walk = state->SetAnimation(0, "walk", false);
    EXPECT_EQ(walk.GetMixingFrom()->GetAnimationName(), "idle");
    Steps(2);  // half of the mix
    s.SetBonesToSetupPose();
    state->Apply(s);
    EXPECT_NEAR(s.FindBone("body")->rotation, 90, 1e-3f);  // walk does not key rotation: idle's end
    // Walk's arm scale at 0.2 s is 1.2 times the setup 2; half way from the pose it found (2).
    EXPECT_NEAR(s.FindBone("arm")->scaleX, 2.2f, 1e-3f);
    Steps(3);  // mix over: idle ends
    EXPECT_EQ(walk.GetMixingFrom(), nullptr);
    EXPECT_EQ(log.back(), "end idle");
}

TEST_F(AnimationStateTest, CallbacksMayChangeTheStateWhileItRuns) {
    // A completion that queues the next animation and a start that clears another track: nothing
    // is lost and the order of callbacks stays the order of causes.
    state->Complete.Add([this](TrackEntry& e) {
        if (e.GetAnimationName() == "jump") state->SetAnimation(0, "idle", false);
    });
    state->Start.Add([this](TrackEntry& e) {
        if (e.GetAnimationName() == "idle") state->ClearTrack(1);
    });
    state->SetAnimation(1, "walk", true);
    state->SetAnimation(0, "jump", false);
    log.clear();
    Steps(6);
    const std::vector<std::string> expected = {"event jump shout 3", "complete jump", "end jump", "start idle",
                                               "end walk"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(state->GetCurrent(0)->GetAnimationName(), "idle");
    EXPECT_EQ(state->GetCurrent(1), nullptr);
}

TEST_F(AnimationStateTest, ListenerRemovedDuringItsCallIsNotCalledAgain) {
    int calls = 0, token = 0;
    token = state->Complete.Add([&](TrackEntry&) {
        ++calls;
        state->Complete.Remove(token);
    });
    state->SetAnimation(0, "jump", true);
    Steps(20);
    EXPECT_EQ(calls, 1);
}

}  // namespace
