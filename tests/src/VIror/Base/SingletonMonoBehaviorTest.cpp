/*
 * Pins down where Instance() gets its object: an enabled component already in a scene is used
 * where it stands, and otherwise a new object is made in the persistent scene, named after the
 * class without its namespace.
 */
#include "VIror/Base/SingletonMonoBehavior.h"

#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "engine/core/Scene.h"

namespace game {
struct SoundManager : VIror::SingletonMonoBehavior<SoundManager> {
    static inline int awakes = 0;
    void Awake() override { ++awakes; }
};
}  // namespace game

class SingletonMonoBehavior : public testing_support::EngineTest {};

TEST_F(SingletonMonoBehavior, CreatesAPersistentObjectNamedAfterTheClass) {
    game::SoundManager* s = game::SoundManager::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetGameObject()->GetName(), "SoundManager");
    EXPECT_EQ(s->GetGameObject()->GetScene(), engine::Scene::GetPersistent());
    EXPECT_EQ(game::SoundManager::Instance(), s);
}

TEST_F(SingletonMonoBehavior, FindsOneInTheSceneAndReplacesItAfterItDies) {
    engine::Scene* level = engine::Scene::Create("level");
    engine::Scene::SetActive(level);
    engine::GameObject* holder = engine::GameObject::Create("holder");
    auto* placed = holder->AddComponent<game::SoundManager>();
    EXPECT_EQ(game::SoundManager::Instance(), placed);
    EXPECT_EQ(placed->GetGameObject()->GetScene(), level);  // found ones are not made persistent

    // Unloading destroys holder and its component, so a pointer kept from the earlier call would
    // dangle; Instance() has to notice that and build a fresh object.
    engine::Scene::Unload(level);
    game::SoundManager* next = game::SoundManager::Instance();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetGameObject(), nullptr);
    EXPECT_EQ(next->GetGameObject()->GetName(), "SoundManager");
}

TEST_F(SingletonMonoBehavior, ADisabledComponentIsNotFound) {
    engine::GameObject* holder = engine::GameObject::Create("holder");
    holder->AddComponent<game::SoundManager>()->SetEnabled(false);
    // The name tells the two outcomes apart: finding the disabled component would give "holder".
    EXPECT_EQ(game::SoundManager::Instance()->GetGameObject()->GetName(), "SoundManager");
}
