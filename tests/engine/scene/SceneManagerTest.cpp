/*
 * Loads scenes by path from a small asset bundle and checks when their objects appear and go. Each
 * test starts with a fresh bundle holding two scenes of one object each, so finding "one" or "two"
 * tells which scene is present. Frames moves time on, which matters because destruction and
 * asynchronous work finish in later frames, not inside the call.
 */
#include "engine/scene/SceneManager.h"

#include <gmock/gmock.h>

#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"

class SceneManager : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Bundles are shared by the whole process, so those left by other tests are dropped before
        // this one is written and loaded.
        engine::AssetBundle::UnloadAllAssetBundles(true);
        const std::string path = testing_support::WriteBundleFile(
            dir.Str(), "scenes",
            {{"Assets/Scenes/One.scene", R"({"objects": [{"name": "one"}]})", engine::AssetType::Scene},
             {"Assets/Scenes/Two.scene", R"({"objects": [{"name": "two"}]})", engine::AssetType::Scene}});
        // The bundle is not kept in a variable; it stays loaded, and LoadScene finds its scenes by
        // path until TearDown.
        ASSERT_NE(engine::AssetBundle::LoadFromFile(path), nullptr);
    }
    void TearDown() override {
        engine::AssetBundle::UnloadAllAssetBundles(true);
        EngineTest::TearDown();
    }
    testing_support::TempDir dir;
};

TEST_F(SceneManager, SingleLoadReplacesScenesAtEndOfFrameAndNotifies) {
    std::vector<std::string> loaded;
    // The listener holds a reference to the local list, so it must be removed before the test
    // returns.
    int id = engine::SceneManager::AddSceneLoaded(
        [&](engine::Scene* s, engine::LoadSceneMode) { loaded.push_back(s->GetPath()); });
    engine::GameObject* keep = engine::GameObject::Create("keep");
    engine::GameObject::DontDestroyOnLoad(keep);

    engine::Scene* one = engine::SceneManager::LoadScene("Assets/Scenes/One.scene");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(engine::Scene::GetActive(), one);
    EXPECT_EQ(one->GetName(), "One");
    // A Ref turns false once its object is destroyed, so it can be tested after the frame, when a
    // raw pointer would dangle.
    engine::Ref<engine::GameObject> first(engine::GameObject::Find("one"));
    ASSERT_TRUE(first);

    engine::Scene* two = engine::SceneManager::LoadScene("Assets/Scenes/Two.scene", engine::LoadSceneMode::Single);
    ASSERT_NE(two, nullptr);
    EXPECT_FALSE(one->IsLoaded());
    EXPECT_TRUE(first);  // destroyed at the end of the frame, not inside the call
    Frames(1);
    EXPECT_FALSE(first);
    // DontDestroyOnLoad took this object out of the replacement, though it was made before both
    // loads.
    EXPECT_FALSE(keep->IsDestroyed());
    EXPECT_THAT(loaded, testing::ElementsAre("Assets/Scenes/One.scene", "Assets/Scenes/Two.scene"));
    engine::SceneManager::RemoveSceneLoaded(id);
}

TEST_F(SceneManager, AsyncLoadFinishesNextFrameAndAdditiveKeepsOthers) {
    engine::SceneManager::LoadScene("Assets/Scenes/One.scene");
    auto op = engine::SceneManager::LoadSceneAsync("Assets/Scenes/Two.scene", engine::LoadSceneMode::Additive);
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->IsDone());
    Frames(1);
    EXPECT_TRUE(op->IsDone());
    // Additive mode adds the second scene and leaves the first one's objects alone.
    EXPECT_NE(engine::GameObject::Find("one"), nullptr);
    EXPECT_NE(engine::GameObject::Find("two"), nullptr);

    auto unload = engine::SceneManager::UnloadSceneAsync(engine::Scene::FindByPath("Assets/Scenes/Two.scene"));
    ASSERT_NE(unload, nullptr);
    // Unloading has two frames to finish, and only the unloaded scene's object may be gone.
    Frames(2);
    EXPECT_TRUE(unload->IsDone());
    EXPECT_EQ(engine::GameObject::Find("two"), nullptr);
    EXPECT_NE(engine::GameObject::Find("one"), nullptr);
}

TEST_F(SceneManager, MissingSceneLogsAndAnswersNull) {
    engine::LogCapture log;
    EXPECT_EQ(engine::SceneManager::LoadScene("Assets/Scenes/Nope.scene"), nullptr);
    EXPECT_EQ(engine::SceneManager::LoadSceneAsync("Assets/Scenes/Nope.scene"), nullptr);
    // One error from each of the two calls; neither throws.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    EXPECT_TRUE(log.Contains("Assets/Scenes/Nope.scene"));
}
