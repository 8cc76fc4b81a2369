/*
 * Drives the bundle provider through the asset cache with bundle files on disk, and follows which
 * bundles stay loaded. Loading an asset claims its bundle and brings in the dependencies; the
 * claim is given back when the handle expires, the load fails or the scene unloads. A bundle
 * preload is different, as its claim lasts until an explicit Unload. Asynchronous results and
 * unloading take frames, so the tests step the engine before they check the outcome.
 */
#include "VIror/Core/AssetManager/Provider/AssetBundleProvider.h"

#include <gmock/gmock.h>

#include "../BundleSet.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"
#include "tools/lib/BundleBuilder.h"
#include "tools/lib/BundleMap.h"

using engine::LogCapture;
using testing::ElementsAre;
using testing::IsEmpty;
using VIror::AssetObject;
using VIror::AssetObjectRef;

class AssetBundleProvider : public testing_support::AssetSystemTest {
protected:
    void SetUp() override {
        AssetSystemTest::SetUp();
        // The ".ab" suffix stays in the build manifest but is stripped from the file name and the
        // resource manifest, so the tests ask for "ui/main" and "common".
        WriteBuild({{"ui/main.ab", {"common.ab"}, {{"Assets/ui/a.txt", "ui a"}, {"Assets/ui/b.txt", "ui b"}}},
                    {"common.ab", {}, {{"Assets/common/c.txt", "common"}}},
                    {"lonely", {}, {{"Assets/lonely.txt", "lonely"}}}});
        provider = AddProvider();
        ASSERT_TRUE(manager->IsAllProviderReady());
    }
    template <class Done>
    bool StepUntil(Done done) {
        // Bounded, so that an operation which never finishes ends as a false result instead of a
        // hang.
        for (int i = 0; i < 100000 && !done(); ++i) Frames(1);
        // Asked once more after the loop, so a condition met by the very last frame still counts.
        return done();
    }
    std::shared_ptr<testing_support::TestBundleProvider> provider;
};

TEST_F(AssetBundleProvider, ClaimsManifestNamesExactly) {
    EXPECT_TRUE(provider->FileExists("Assets/ui/a.txt"));
    EXPECT_TRUE(provider->FileExists("ui/main"));
    EXPECT_TRUE(provider->FileExists("common"));
    // The provider compares names as they are: neither backslashes nor another letter case match.
    EXPECT_FALSE(provider->FileExists("Assets\\ui\\a.txt"));
    EXPECT_FALSE(provider->FileExists("Assets/UI/a.txt"));
    EXPECT_FALSE(provider->FileExists("Assets/none.txt"));
}

TEST_F(AssetBundleProvider, SyncLoadByKeyHoldsTheBundlesUntilTheHandleUnloads) {
    // The cache accepts backslashes although the provider does not. The handle is filed under the
    // forward-slash key, which is the one looked up further down.
    AssetObject* handle = manager->LoadAsset("Assets\\ui\\a.txt");
    ASSERT_NE(handle, nullptr);
    ASSERT_NE(handle->assetAs<engine::TextAsset>(), nullptr);
    EXPECT_EQ(handle->assetAs<engine::TextAsset>()->GetText(), "ui a");
    EXPECT_THAT(LoadedBundles(), ElementsAre("common", "ui/main"));
    // A second key of the same bundle is a second claim.
    AssetObject* other = manager->LoadAsset("Assets/ui/b.txt");
    ASSERT_NE(other, nullptr);
    // Claims are counted per loaded asset: a.txt and b.txt each hold "ui/main", which makes two.
    EXPECT_EQ(provider->GetBundleLoader()->GetRefCount("ui/main"), 2);
    AssetObjectRef keep(other);
    other->Retain();
    // Only b.txt is retained, so the handle of a.txt expires in these frames. One of the two
    // claims remains, and it keeps both the bundle and its dependency loaded.
    Frames(303);
    EXPECT_EQ(manager->GetAssetObject("Assets/ui/a.txt"), nullptr);
    EXPECT_THAT(LoadedBundles(), ElementsAre("common", "ui/main"));
    // Ends the hold on b.txt, after which the last claim can go and "common" with it.
    keep.Release();
    Frames(303);
    EXPECT_THAT(LoadedBundles(), IsEmpty());
}

TEST_F(AssetBundleProvider, AsyncLoadByKeyDeliversThroughTheCache) {
    std::vector<std::string> got;
    manager->LoadAssetAsync("Assets/common/c.txt",
                            VIror::AssetsLoadCallback([&](const std::string& key, AssetObject* h, const std::any&) {
                                got.push_back(key + "=" + (h ? h->assetAs<engine::TextAsset>()->GetText() : "null"));
                            }));
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    EXPECT_THAT(got, ElementsAre("Assets/common/c.txt=common"));
    EXPECT_THAT(LoadedBundles(), ElementsAre("common"));
    // Nobody retained the handle, so it expires without a call. The result is ignored because the
    // next check reports a timeout anyway.
    StepUntil([&] { return LoadedBundles().empty(); });
    EXPECT_THAT(LoadedBundles(), IsEmpty());
    EXPECT_EQ(manager->LoadedCount(), 0u);
}

TEST_F(AssetBundleProvider, AssetMissingFromItsBundleGivesTheClaimBack) {
    // Listed in the resource manifest, absent from the bundle file.
    WriteResManifest(R"({"lonely": ["Assets/lonely.txt", "Assets/ghost.txt"]})");
    // SetUp has already read the earlier resource manifest, so the new one takes effect only when
    // it is loaded again.
    provider->GetBundleLoader()->LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
    LogCapture log;
    EXPECT_EQ(manager->LoadAsset("Assets/ghost.txt"), nullptr);
    EXPECT_TRUE(log.Contains("LoadAsset asset==null path:Assets/ghost.txt"));
    // The bundle opens and only then proves to lack the asset, so the failed load must give back
    // the claim it took. A count left at one would keep "lonely" loaded.
    EXPECT_EQ(provider->GetBundleLoader()->GetRefCount("lonely"), 0);

    std::vector<AssetObject*> got;
    manager->LoadAssetAsync("Assets/ghost.txt", VIror::AssetsLoadCallback([&](const std::string&, AssetObject* h,
                                                                               const std::any&) { got.push_back(h); }));
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    // The callback did run and was given null, which is not the same as never being answered.
    EXPECT_EQ(got[0], nullptr);
    // The asynchronous failure gives its claim back too; these frames let the bundle unload.
    Frames(2);
    EXPECT_THAT(LoadedBundles(), IsEmpty());
}

TEST_F(AssetBundleProvider, FailedBundleIsDeliveredAsNullAfterTheError) {
    // The manifests were read in SetUp and still list the asset, so the provider claims it and the
    // failure comes only when the bundle file is opened.
    dir.Write("lonely", "not a bundle");
    LogCapture log;
    std::vector<AssetObject*> got;
    manager->LoadAssetAsync("Assets/lonely.txt", VIror::AssetsLoadCallback([&](const std::string&, AssetObject* h,
                                                                               const std::any&) { got.push_back(h); }));
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got[0], nullptr);
    // Two messages are expected: one that names the bundle that failed, and one from the load of
    // the asset that follows from it.
    EXPECT_TRUE(log.Contains("LoadBundleAsset error! assetName:Assets/lonely.txt bundle:lonely"));
    EXPECT_TRUE(log.Contains("LoadAssetAsync asset==null path:Assets/lonely.txt"));
}

TEST_F(AssetBundleProvider, BundlePreloadKeepsItsClaim) {
    std::vector<std::string> got;
    LogCapture log;
    manager->LoadAssetBundleAsync("ui/main.ab", VIror::AssetsLoadCallback([&](const std::string& name, AssetObject* h,
                                                                              const std::any&) {
        got.push_back(name + (h ? ":handle" : ":null"));
    }));
    EXPECT_TRUE(got.empty());
    // "ui/main.ab" is not a manifest name: no provider serves it, and it is never answered.
    EXPECT_TRUE(log.Contains("LoadAssetBundleAsync path:ui/main.ab,,,"));
    manager->LoadAssetBundleAsync("ui/main", VIror::AssetsLoadCallback([&](const std::string& name, AssetObject* h,
                                                                           const std::any&) {
        got.push_back(name + (h ? ":handle" : ":null"));
    }));
    ASSERT_TRUE(StepUntil([&] { return !got.empty(); }));
    // Null is the normal answer to a preload, as there is no asset to wrap; success shows in the
    // loaded bundles below. The single entry also shows that the first request was never answered.
    EXPECT_THAT(got, ElementsAre("ui/main:null"));
    // Longer than the 303 frames after which unretained handles are gone in the other tests, so
    // the bundles are held by the claim and not by a handle still waiting to expire.
    Frames(400);
    EXPECT_THAT(LoadedBundles(), ElementsAre("common", "ui/main"));
    // Gives back the preload's claim. "common" was loaded only as a dependency, so it goes as
    // well.
    provider->GetBundleLoader()->Unload("ui/main");
    Frames(1);
    EXPECT_THAT(LoadedBundles(), IsEmpty());
}

// The builder's output, as the game ships it, loads through the cache by asset key.
TEST_F(AssetBundleProvider, LoadsWhatTheBundleBuilderWrote) {
    testing_support::TempDir source, package;
    source.Write("ui/main.txt", "main ui");
    source.Write("lua/game/a.lua", "return 1");
    // "ui/main.txt" has no path of its own and is later loaded as "Assets/ui/main.txt", while the
    // Lua folder names its target path.
    const auto map = engine::tools::BundleMap::Parse(R"({
        "platforms": ["Android"],
        "bundles": {
            "script/game": {"assets": [{"source": "lua/game", "path": "Assets/Lua/game", "pattern": "*.lua"}]},
            "ui/main": {"dependencies": ["script/game"], "assets": [{"source": "ui/main.txt"}]}
        }})",
                                                     "test map");
    engine::tools::BundleBuilder(source.Str(), package.Str()).Build(map);

    // The current cache searches the fixture's folder, which has its own "Android" manifest. A new
    // instance searches only the builder's output.
    VIror::AssetManager::DestoryInstance();
    manager = VIror::AssetManager::Instance();
    manager->AddSearchPath(package.Str() + "/");
    auto built = AddProvider();
    ASSERT_TRUE(manager->IsAllProviderReady());
    AssetObject* handle = manager->LoadAsset("Assets/ui/main.txt");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->assetAs<engine::TextAsset>()->GetText(), "main ui");
    // Only an asset of "ui/main" was asked for; "script/game" is here because the built manifest
    // names it as a dependency.
    EXPECT_THAT(LoadedBundles(), ElementsAre("script/game", "ui/main"));
    Frames(303);
    EXPECT_THAT(LoadedBundles(), IsEmpty());
}

TEST_F(AssetBundleProvider, ScenesLoadWithTheirBundleAndGiveItBackOnUnload) {
    WriteBuild({{"scenes/home", {"common"}, {{"Assets/Scenes/Home.scene", R"({"objects": [{"name": "home"}]})",
                                              engine::AssetType::Scene}}},
                {"common", {}, {{"Assets/common/c.txt", "common"}}}});
    // Makes the provider read the manifests just written, which replace the ones from SetUp.
    manager->Initialize(true);
    // No provider serves it: false, a null operation at once, and no unload operation.
    EXPECT_FALSE(manager->LoadScene("Assets/Scenes/None.scene", engine::LoadSceneMode::Additive));
    std::vector<std::string> got;
    manager->LoadSceneAsync("Assets/Scenes/None.scene", engine::LoadSceneMode::Additive,
                            [&](const std::string& name, std::shared_ptr<engine::AsyncOperation> op) {
                                got.push_back(name + (op ? ":op" : ":null"));
                            });
    // No frame has been stepped, so the callback must have run inside the call.
    EXPECT_THAT(got, ElementsAre("Assets/Scenes/None.scene:null"));

    EXPECT_TRUE(manager->LoadScene("Assets/Scenes/Home.scene", engine::LoadSceneMode::Additive));
    engine::Scene* scene = engine::Scene::FindByPath("Assets/Scenes/Home.scene");
    ASSERT_NE(scene, nullptr);
    EXPECT_THAT(LoadedBundles(), ElementsAre("common", "scenes/home"));
    std::shared_ptr<engine::AsyncOperation> unload = manager->UnloadScene(scene);
    ASSERT_NE(unload, nullptr);
    ASSERT_TRUE(StepUntil([&] { return unload->IsDone(); }));
    // The bundles are checked one frame after the operation reports that it is done, which leaves
    // time for them to unload.
    Frames(1);
    EXPECT_THAT(LoadedBundles(), IsEmpty());

    std::shared_ptr<engine::AsyncOperation> load;
    manager->LoadSceneAsync("Assets/Scenes/Home.scene", engine::LoadSceneMode::Additive,
                            [&](const std::string& name, std::shared_ptr<engine::AsyncOperation> op) {
                                got.push_back(name + (op ? ":op" : ":null"));
                                // The callback hands over an operation that may still be running,
                                // so it is kept and polled until the scene has loaded.
                                load = op;
                            });
    // load stays null until the callback has run, so it is tested before it is used.
    ASSERT_TRUE(StepUntil([&] { return load && load->IsDone(); }));
    // got still holds the null answer for the missing scene, so only its last entry belongs to
    // this load.
    EXPECT_EQ(got.back(), "Assets/Scenes/Home.scene:op");
    EXPECT_NE(engine::Scene::FindByPath("Assets/Scenes/Home.scene"), nullptr);
}
