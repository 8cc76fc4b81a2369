/*
 * Checks how scene requests, engine scene loads and callbacks meet, using one ordered list of
 * recorded calls. Set-up puts two scenes in a real bundle and registers a provider with the asset
 * manager; the tests then request scenes through VIror::SceneManager or load them straight through
 * the engine. A path is pending from its request until a scene with that path arrives or the load
 * fails, and the tests follow it through duplicates, direct loads, failures and a later retry.
 * Asynchronous requests need Frames() before their callbacks can be expected, while synchronous
 * ones are checked straight after the call.
 */
#include "VIror/Core/SceneManager.h"

#include <gmock/gmock.h>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "common/TempDir.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"
#include "engine/scene/SceneManager.h"

using testing_support::MemoryProvider;

// Scenes come from a real bundle through the provider's engine scene loads; the provider serves
// the paths it lists, so "Assets/Scenes/Gone.scene" is served but not in any bundle.
class SceneManager : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Bundles and the asset manager are process-wide, so both are reset before this test's
        // bundle and provider go in.
        engine::AssetBundle::UnloadAllAssetBundles(true);
        VIror::AssetManager::DestoryInstance();
        const std::string path = testing_support::WriteBundleFile(
            dir.Str(), "scenes",
            {{"Assets/Scenes/One.scene", R"({"objects": [{"name": "one"}]})", engine::AssetType::Scene},
             {"Assets/Scenes/Two.scene", R"({"objects": [{"name": "two"}]})", engine::AssetType::Scene}});
        ASSERT_NE(engine::AssetBundle::LoadFromFile(path), nullptr);
        provider = std::make_shared<MemoryProvider>();
        for (const char* p : {"Assets/Scenes/One.scene", "Assets/Scenes/Two.scene", "Assets/Scenes/Gone.scene"})
            provider->AddBroken(p);
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
    }
    void TearDown() override {
        EngineTest::TearDown();
        VIror::AssetManager::DestoryInstance();
        engine::AssetBundle::UnloadAllAssetBundles(true);
    }
    // Each call becomes one string, such as "first Assets/Scenes/One.scene One", or ends in "null"
    // without a scene. The callback keeps the fixture and the bare who pointer, so both must
    // outlive it; the string literals passed here do.
    VIror::SceneManager::SceneLoadCallback Record(const char* who) {
        return [this, who](const std::string& name, engine::Scene* scene) {
            calls.push_back(std::string(who) + " " + name + " " + (scene ? scene->GetName() : "null"));
        };
    }
    testing_support::TempDir dir;
    std::shared_ptr<MemoryProvider> provider;
    std::vector<std::string> calls;
};

TEST_F(SceneManager, OneLoadAndOneCallbackPerPendingPath) {
    VIror::SceneManager::LoadSceneAsyn("Assets/Scenes/One.scene", Record("first"));
    // The path is still pending from the line above, so this request adds neither a load nor a
    // callback: "second" never shows up in calls.
    VIror::SceneManager::LoadSceneAsyn("Assets/Scenes/One.scene", Record("second"));
    EXPECT_TRUE(calls.empty());
    Frames(2);
    EXPECT_THAT(calls, testing::ElementsAre("first Assets/Scenes/One.scene One"));
    size_t ones = 0;
    // Adds 1 for each loaded scene with this path, so a duplicate load would give 2 even if its
    // callback stayed silent.
    for (engine::Scene* s : engine::Scene::Loaded()) ones += s->GetPath() == "Assets/Scenes/One.scene";
    EXPECT_EQ(ones, 1u);
    EXPECT_FALSE(VIror::SceneManager::IsPending("Assets/Scenes/One.scene"));
}

TEST_F(SceneManager, LoadsAreAdditiveAndSynchronousLoadsAnswerInTheCall) {
    // Taken before the load, because a load that replaced the current scene would leave this one
    // unloaded.
    engine::Scene* first = engine::Scene::GetActive();
    VIror::SceneManager::LoadScene("Assets/Scenes/Two.scene", Record("sync"));
    EXPECT_THAT(calls, testing::ElementsAre("sync Assets/Scenes/Two.scene Two"));
    Frames(1);
    EXPECT_TRUE(first->IsLoaded());
    EXPECT_NE(engine::GameObject::Find("two"), nullptr);

    engine::Scene* two = engine::Scene::FindByPath("Assets/Scenes/Two.scene");
    EXPECT_TRUE(VIror::SceneManager::UnloadScene(two));
    Frames(1);
    // Looked up again by path, since the two pointer must not be used once its scene is unloaded.
    EXPECT_EQ(engine::Scene::FindByPath("Assets/Scenes/Two.scene"), nullptr);
    EXPECT_FALSE(VIror::SceneManager::UnloadScene(nullptr));
}

TEST_F(SceneManager, ScenesLoadedByOtherMeansFireThePendingCallbackOnce) {
    // Registers a callback without starting a load, which leaves the path pending for whichever
    // load brings the scene.
    ASSERT_TRUE(VIror::SceneManager::AddCallback("Assets/Scenes/One.scene", Record("pending")));
    VIror::SceneManager::FirstInit();
    engine::SceneManager::LoadScene("Assets/Scenes/Two.scene", engine::LoadSceneMode::Additive);  // not pending
    engine::SceneManager::LoadScene("Assets/Scenes/One.scene", engine::LoadSceneMode::Additive);
    // The load before this one used up the callback, so a second copy of the scene adds no entry.
    // No frame is run: the callback fires inside the engine's load call.
    engine::SceneManager::LoadScene("Assets/Scenes/One.scene", engine::LoadSceneMode::Additive);
    EXPECT_THAT(calls, testing::ElementsAre("pending Assets/Scenes/One.scene One"));
}

TEST_F(SceneManager, AFailedLoadIsLoggedAndFreesThePath) {
    engine::LogCapture log;
    // The provider doesn't list this path, so the request fails and logs within the call.
    VIror::SceneManager::LoadSceneAsyn("Assets/Scenes/Nobody.scene", Record("unserved"));
    EXPECT_TRUE(log.Contains("LoadSceneAsyn:Assets/Scenes/Nobody.scene"));
    VIror::SceneManager::LoadScene("Assets/Scenes/Nobody.scene", Record("unserved"));
    EXPECT_TRUE(log.Contains("LoadScene error:Assets/Scenes/Nobody.scene"));
    // Served: the asset manager's answer is true, so the request waits for its scene, however long.
    VIror::SceneManager::LoadScene("Assets/Scenes/Gone.scene", Record("gone"));
    EXPECT_FALSE(log.Contains("LoadScene error:Assets/Scenes/Gone.scene"));
    EXPECT_FALSE(VIror::SceneManager::IsPending("Assets/Scenes/Nobody.scene"));
    EXPECT_TRUE(VIror::SceneManager::IsPending("Assets/Scenes/Gone.scene"));
    // Failure is reported by the log alone; the "unserved" callbacks are not called with a null
    // scene.
    EXPECT_TRUE(calls.empty());

    // The scene reaches the bundles later: a new request loads it.
    provider->AddBroken("Assets/Scenes/Nobody.scene");
    // The path was searched for before the provider listed it, so earlier search results are
    // dropped before the retry.
    VIror::AssetManager::Instance()->ClearSearchCache();
    const std::string path = testing_support::WriteBundleFile(
        dir.Str(), "late", {{"Assets/Scenes/Nobody.scene", R"({"objects": []})", engine::AssetType::Scene}});
    ASSERT_NE(engine::AssetBundle::LoadFromFile(path), nullptr);
    VIror::SceneManager::LoadSceneAsyn("Assets/Scenes/Nobody.scene", Record("again"));
    Frames(1);
    // Only the new callback answers; those of the two failed requests were not kept.
    EXPECT_THAT(calls, testing::ElementsAre("again Assets/Scenes/Nobody.scene Nobody"));
}
