/*
 * Checks which scene and which main camera the static lookups of VIror::SceneContext return while
 * objects are created, enabled and disabled. Both lookups can answer from an earlier result, so
 * the order of the calls in a test matters: a change is made first, and the next call shows
 * whether the old answer is kept or replaced.
 */
#include <gmock/gmock.h>

#include "common/SceneFixture.h"

class SceneContext : public testing_support::SceneTest {};

TEST_F(SceneContext, OutsideGameModeTheSceneIsFoundBySearch) {
    VIror::GameContext::GameMode = false;
    EXPECT_EQ(VIror::SceneContext::GetCurrentTilemapScene(), nullptr);
    auto* root = engine::GameObject::Create("Loose");
    auto* scene = root->AddComponent<VIror::TilemapScene>();
    // Enabling made it current, but the cache came first: the search answers the same scene.
    VIror::SceneContext::TempCacheScene.Reset();
    VIror::SceneContext::CurrentTilemapSceneRaw.Reset();
    EXPECT_EQ(VIror::SceneContext::GetCurrentTilemapScene(), scene);
    // The answer is cached until a scene is enabled or disabled.
    root->SetActive(false);
    EXPECT_EQ(VIror::SceneContext::GetCurrentTilemapScene(), nullptr);
}

TEST_F(SceneContext, GameModeAnswersTheSceneEnabledLast) {
    auto* a = MakeScene("A");
    auto* b = MakeScene("B");
    EXPECT_EQ(VIror::SceneContext::GetCurrentTilemapScene(), b);
    b->SetEnabled(false);
    EXPECT_EQ(VIror::SceneContext::GetCurrentTilemapScene(), a);  // search fallback
}

TEST_F(SceneContext, CheckMainCameraCachesUntilForced) {
    auto* first = engine::GameObject::Create("First");
    first->SetTag("MainCamera");
    auto* cam1 = first->AddComponent<engine::Camera>();
    EXPECT_EQ(VIror::SceneContext::CheckMainCamera(false), cam1);
    first->SetActive(false);
    auto* second = engine::GameObject::Create("Second");
    second->SetTag("MainCamera");
    auto* cam2 = second->AddComponent<engine::Camera>();
    // The object of cam1 is inactive by now, yet the unforced call still returns it. Passing true
    // makes the lookup run again, and cam2 is then the one active camera with the tag.
    EXPECT_EQ(VIror::SceneContext::CheckMainCamera(false), cam1);
    EXPECT_EQ(VIror::SceneContext::CheckMainCamera(true), cam2);
}
