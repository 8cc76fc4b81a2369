/*
 * Checks the bundle loader against real bundle files in a test directory: name tables, claim
 * counts, load slots, dependency order, failures and clearing, first with direct file reads and
 * then with the browser's downloads. A test writes its bundles and manifests, has a loader read
 * both manifests, and then makes requests. Asynchronous requests finish only while frames and
 * loader updates run, which StepUntil drives in turn. Callbacks made by Note append to one shared
 * list, so its order and length show who was answered, when and with what.
 */
#include "VIror/Core/AssetManager/AssetBundleLoader.h"

#include <gmock/gmock.h>

#include "BundleSet.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"

using engine::LogCapture;
using testing::ElementsAre;
using testing::IsEmpty;
using testing_support::BundleSpec;
using testing_support::TestAsset;

// The fixture has the same name as the class it tests, so inside the tests the loader type must be
// written with its VIror:: prefix.
class AssetBundleLoader : public testing_support::AssetSystemTest {
protected:
    // A loader over bundles, with both manifests read.
    VIror::AssetBundleLoader& Build(const std::vector<BundleSpec>& bundles) {
        // The files must exist before the loader reads them. Both manifest reads finish inside
        // their calls here, so the loader is ready on return; on the browser platform they do not,
        // and those tests set up their loader themselves.
        WriteBuild(bundles);
        loader = std::make_unique<VIror::AssetBundleLoader>();
        EXPECT_TRUE(loader->LoadMainfest("Android"));
        EXPECT_TRUE(loader->LoadResManifest("res/manifest", "Assets/Res/Manifest.json"));
        EXPECT_TRUE(loader->IsReady());
        return *loader;
    }
    // Records the order in which bundle callbacks ran and what they got.
    VIror::AssetBundleLoader::AssetBundleLoadCallBack Note(const std::string& tag) {
        // A bundle "a" delivered to the tag "first" is recorded as "first:a", a failed load as
        // "first:null". The lambda keeps a pointer to the fixture, so it must not run after the
        // test has ended.
        return [this, tag](engine::AssetBundle* ab) { calls.push_back(tag + (ab ? ":" + ab->GetBundleName() : ":null")); };
    }
    // Steps frames (the engine picks up the worker's reads) and the loader until done() holds;
    // bounded, so a lost completion fails instead of hanging.
    template <class Done>
    bool StepUntil(Done done) {
        // The condition is tested before a step is taken, so one that already holds costs no
        // frame, and it is evaluated again after the loop to tell success from running out of
        // steps.
        for (int i = 0; i < 100000 && !done(); ++i) {
            Frames(1);
            loader->Update();
        }
        return done();
    }
    void TearDown() override {
        // The loader is destroyed before the base fixture tears down, so it never outlives the
        // engine state it works on.
        loader.reset();
        AssetSystemTest::TearDown();
    }
    std::unique_ptr<VIror::AssetBundleLoader> loader;
    // Grows over the whole test and is never reset, so expected sizes include the answers of
    // earlier requests.
    std::vector<std::string> calls;
};

TEST_F(AssetBundleLoader, ManifestTablesNamesAndReadiness) {
    // The bundles are listed with an extension but looked up below without it: "a.ab" becomes "a",
    // in the keys as well as in the dependency lists.
    WriteManifest({{"a.ab", "h", {"b.ab"}}, {"b.ab", "h", {}}});
    WriteResManifest(R"({"x": ["Assets/k.txt", "Assets/only-x.txt"], "y": ["Assets/k.txt"]})");
    VIror::AssetBundleLoader l;
    // An empty bundle name is refused with false, and the same loader can still read good
    // manifests afterwards.
    EXPECT_FALSE(l.LoadMainfest(""));
    EXPECT_FALSE(l.LoadResManifest("", "Assets/Res/Manifest.json"));
    EXPECT_TRUE(l.LoadMainfest("Android"));
    EXPECT_THAT(*l.GetDependencies("a"), ElementsAre("b"));
    // A known bundle without dependencies has an empty list, not a null pointer.
    EXPECT_THAT(*l.GetDependencies("b"), IsEmpty());
    // Reading the build manifest twice does not stand in for the resource manifest.
    EXPECT_TRUE(l.LoadMainfest("Android"));
    EXPECT_FALSE(l.IsReady());
    EXPECT_TRUE(l.LoadResManifest("res/manifest", "Assets/Res/Manifest.json"));
    EXPECT_TRUE(l.IsReady());
    EXPECT_EQ(l.GetBundleName("Assets/k.txt"), "y");  // listed twice: the later bundle
    EXPECT_EQ(l.GetBundleName("Assets/only-x.txt"), "x");
    // A bundle name resolves to itself and an unknown path comes back unchanged, so the result
    // alone does not show that a bundle exists; IsABExist answers that.
    EXPECT_EQ(l.GetBundleName("x"), "x");
    EXPECT_EQ(l.GetBundleName("Assets/other.txt"), "Assets/other.txt");
    EXPECT_TRUE(l.IsABExist("y"));
    EXPECT_FALSE(l.IsABExist("Assets/other.txt"));
    // Lookup is by exact string: the same path with a backslash is not found.
    EXPECT_FALSE(l.IsABExist("Assets\\k.txt"));
    EXPECT_THAT(LoadedBundles(), IsEmpty());  // the manifest bundles were unloaded
}

TEST_F(AssetBundleLoader, BadManifestReadsKeepTheWorkingTablesAndUnloadTheirBundle) {
    WriteManifest({{"a", "h", {"b"}}, {"b", "h", {}}});
    WriteResManifest(R"({"a": ["Assets/a.txt"]})");
    VIror::AssetBundleLoader l;
    l.LoadMainfest("Android");
    l.LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
    ASSERT_TRUE(l.IsReady());

    struct Bad {
        const char* json;
        const char* fault;
    };
    // Each row pairs a broken manifest text with the words its error must contain: a syntax error,
    // a wrong top-level type, and a wrong type under one bundle name.
    const Bad bads[] = {{"{not json", "not valid JSON"}, {"[1, 2]", "not a JSON object"}, {R"({"a": 3})", "'a' is not an array"}};
    for (const Bad& bad : bads) {
        WriteResManifest(bad.json);
        // A new capture in each round makes the count of one error apply to this manifest alone.
        LogCapture log;
        l.LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << bad.json;
        EXPECT_TRUE(log.Contains("InitResManifest error")) << bad.json;
        EXPECT_TRUE(log.Contains(bad.fault)) << bad.json;
        // The answer still comes from the good manifest read at the start, so a failed read must
        // not empty the table before it knows the new content is usable.
        EXPECT_EQ(l.GetBundleName("Assets/a.txt"), "a");
        EXPECT_THAT(LoadedBundles(), IsEmpty());
    }
    // A manifest bundle without the text asset.
    testing_support::WriteBundleFile(dir.Str(), "res/manifest", {{"Assets/Other.json", "{}"}});
    LogCapture log;
    l.LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
    EXPECT_TRUE(log.Contains("holds no text asset 'Assets/Res/Manifest.json'"));
    // A build manifest bundle without its manifest asset, and a missing one.
    testing_support::WriteBundleFile(dir.Str(), "Android", {{"Assets/x.txt", "x"}});
    l.LoadMainfest("Android");
    EXPECT_TRUE(log.Contains("LoadMainfest NULL error !"));
    l.LoadMainfest("iOS");
    EXPECT_TRUE(log.Contains("LoadMainfest ab NULL error ! --"));
    // Neither failed build manifest read touched the dependency table or took readiness away.
    EXPECT_THAT(*l.GetDependencies("a"), ElementsAre("b"));
    EXPECT_TRUE(l.IsReady());
    EXPECT_THAT(LoadedBundles(), IsEmpty());
}

TEST_F(AssetBundleLoader, NotReadyWhenTheResourceManifestNeverReads) {
    WriteManifest({{"a", "h", {}}});
    VIror::AssetBundleLoader l;
    LogCapture log;
    l.LoadMainfest("Android");
    // This test writes no resource manifest, so there are no earlier tables to fall back on and
    // the loader stays unready.
    l.LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
    EXPECT_FALSE(l.IsReady());
    EXPECT_TRUE(log.Contains("InitResManifest error"));
}

TEST_F(AssetBundleLoader, EleventhAsyncLoadWaitsForASlot) {
    std::vector<BundleSpec> specs;
    // The bundles have no dependencies, so each request takes exactly one slot and the counts
    // below are exact.
    for (int i = 0; i < 11; ++i) specs.push_back({"b" + std::to_string(i), {}, {{"Assets/" + std::to_string(i), "x"}}});
    auto& l = Build(specs);
    for (int i = 0; i < 11; ++i) l.LoadAssetBundleAsync("b" + std::to_string(i), Note("b" + std::to_string(i)));
    EXPECT_EQ(l.LoadingCount(), 10u);
    EXPECT_EQ(l.ReadyCount(), 1u);
    // The eleventh starts in the step in which the first finished ones free their slots.
    ASSERT_TRUE(StepUntil([&] { return l.ReadyCount() == 0; }));
    EXPECT_GE(calls.size(), 1u);
    // No request gets lost between the states: if three have finished, eight are loading, and the
    // sum is still 11.
    EXPECT_EQ(l.LoadingCount() + calls.size(), 11u);
    ASSERT_TRUE(StepUntil([&] { return calls.size() == 11; }));
    EXPECT_THAT(calls, testing::Contains("b10:b10"));
    // b10 can start only after another bundle has finished, so it can never be answered first.
    EXPECT_NE(calls.front(), "b10:b10");
}

TEST_F(AssetBundleLoader, TwoRequestsWhileLoadingCountTwiceAndUnloadAfterTwoUnloads) {
    auto& l = Build({{"a", {}, {{"Assets/a.txt", "a"}}}});
    // One request names the asset and the other the bundle; both resolve to "a". Claims count from
    // the request on, so the count is 2 before anything has loaded.
    l.LoadAsync("Assets/a.txt", Note("first"));
    l.LoadAsync("a", Note("second"));
    EXPECT_EQ(l.GetRefCount("a"), 2);
    ASSERT_TRUE(StepUntil([&] { return l.IsLoaded("a"); }));
    EXPECT_THAT(calls, ElementsAre("first:a", "second:a"));
    // Loaded: a request is answered inside the call.
    l.LoadAsync("a", Note("third"));
    EXPECT_EQ(calls.back(), "third:a");
    // Three requests made three claims; these two unloads bring the count from 3 to 1, and the
    // bundle stays.
    l.Unload("a");
    l.Unload("Assets/a.txt");
    l.Update();
    EXPECT_TRUE(l.IsLoaded("a"));
    // At 0 and claimed again before the step: not unloaded.
    l.Unload("a");
    l.LoadAsync("a", nullptr);
    l.Update();
    EXPECT_TRUE(l.IsLoaded("a"));
    // The null callback request above had raised the count from 0 to 1. This brings it back to 0,
    // and the next Update does the unloading.
    l.Unload("a");
    l.Update();
    EXPECT_FALSE(l.IsLoaded("a"));
    EXPECT_THAT(LoadedBundles(), IsEmpty());
    LogCapture log;
    l.Unload("a");
    EXPECT_TRUE(log.Contains("UnLoadAssetbundle error ! assetName:a"));
}

TEST_F(AssetBundleLoader, SyncRequestCompletesTheLoadInFlightFirst) {
    auto& l = Build({{"a", {"b"}, {{"Assets/a.txt", "a"}}}, {"b", {}, {{"Assets/b.txt", "b"}}}});
    l.LoadAsync("a", Note("async"));
    // The synchronous request takes over the running load instead of starting another: the waiting
    // callback runs before LoadSync returns.
    engine::AssetBundle* ab = l.LoadSync("Assets/a.txt");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->GetBundleName(), "a");
    EXPECT_THAT(calls, ElementsAre("async:a"));
    // One claim from each request, and the dependency is claimed along with its dependant both
    // times.
    EXPECT_EQ(l.GetRefCount("a"), 2);
    EXPECT_EQ(l.GetRefCount("b"), 2);
    EXPECT_EQ(l.LoadingCount(), 0u);
    // Further frames must not bring a second answer for the load that was completed early.
    Frames(3);
    l.Update();
    EXPECT_THAT(calls, ElementsAre("async:a"));
}

TEST_F(AssetBundleLoader, DependencyIsClaimedAndAwaitedOnBothPaths) {
    // a -> b -> c, and a -> c directly too (the manifest lists every dependency).
    auto& l = Build({{"a", {"b", "c"}, {{"Assets/a.txt", "a"}}},
                     {"b", {"c"}, {{"Assets/b.txt", "b"}}},
                     {"c", {}, {{"Assets/c.txt", "c"}}}});
    l.LoadAsync("a", Note("a"));
    // A bundle already loading when its dependant is asked for is still awaited and claimed.
    EXPECT_EQ(l.GetRefCount("c"), 2);
    // Claims follow each path through the graph: c is claimed once by a and once through b, which
    // makes 2, while b is claimed by a alone.
    EXPECT_EQ(l.GetRefCount("b"), 1);
    ASSERT_TRUE(StepUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("a:a"));
    EXPECT_TRUE(l.IsLoaded("b"));
    EXPECT_TRUE(l.IsLoaded("c"));

    // A second request of a finds everything loaded and claims it all again.
    ASSERT_NE(l.LoadSync("a"), nullptr);
    EXPECT_EQ(l.GetRefCount("a"), 2);
    EXPECT_EQ(l.GetRefCount("b"), 2);
    // Two requests of a at two claims on c each. The two unloads below walk the same paths, so c
    // goes 4, 2, 0 and nothing stays loaded.
    EXPECT_EQ(l.GetRefCount("c"), 4);
    l.Unload("a");
    l.Unload("a");
    l.Update();
    EXPECT_THAT(LoadedBundles(), IsEmpty());
}

TEST_F(AssetBundleLoader, DependantCompletesOnlyAfterItsDependency) {
    auto& l = Build({{"a", {"b"}, {{"Assets/a.txt", "a"}}}, {"b", {}, {{"Assets/b.txt", "b"}}}});
    // b is already in flight when a asks for it, so a has to wait for a load it did not start.
    l.LoadAsync("b", Note("b"));
    l.LoadAsync("a", Note("a"));
    ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
    EXPECT_THAT(calls, ElementsAre("b:b", "a:a"));
}

TEST_F(AssetBundleLoader, DependencyCyclesEndAndUnloadSymmetrically) {
    // Each bundle depends on the other. Claiming, waiting and unloading must all stop at a bundle
    // already visited, or they would never end.
    auto& l = Build({{"a", {"b"}, {{"Assets/a.txt", "a"}}}, {"b", {"a"}, {{"Assets/b.txt", "b"}}}});
    l.LoadAsync("a", Note("async"));
    ASSERT_TRUE(StepUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("async:a"));
    // One unload undoes one request, including the claims the cycle added; an uneven walk would
    // leave one of the two loaded.
    l.Unload("a");
    l.Update();
    EXPECT_THAT(LoadedBundles(), IsEmpty());

    ASSERT_NE(l.LoadSync("b"), nullptr);
    EXPECT_THAT(LoadedBundles(), ElementsAre("a", "b"));
    l.Unload("b");
    l.Update();
    EXPECT_THAT(LoadedBundles(), IsEmpty());
}

TEST_F(AssetBundleLoader, FailedAsyncLoadGivesBackDependencyClaimsAndLoadsAnewLater) {
    auto& l = Build({{"a", {"b"}, {{"Assets/a.txt", "a"}}}, {"b", {}, {{"Assets/b.txt", "b"}}}});
    const std::string good = dir.Read("a");
    // The file is damaged after the manifests were read, so the loader still knows that a needs b
    // and claims it.
    dir.Write("a", "damaged");
    LogCapture log;
    l.LoadAsync("a", Note("a"));
    ASSERT_TRUE(StepUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("a:null"));
    EXPECT_TRUE(log.Contains("bundle '" + dir.Str() + "/a'"));  // the engine names the damaged bundle
    EXPECT_EQ(l.GetRefCount("b"), 0);
    l.Update();
    EXPECT_THAT(LoadedBundles(), IsEmpty());  // b was unloaded: nobody holds it

    dir.Write("a", good);
    // The failure is not remembered: with the file restored, a new request reads it again.
    l.LoadAsync("a", Note("again"));
    ASSERT_TRUE(StepUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls.back(), "again:a");
}

TEST_F(AssetBundleLoader, MissingBundleFileOnTheSyncPath) {
    auto& l = Build({{"a", {}, {{"Assets/a.txt", "a"}}}});
    // The loader's tables still list the bundle, so the request gets as far as the file.
    std::filesystem::remove(dir.Path() / "a");
    LogCapture log;
    EXPECT_EQ(l.LoadSync("a"), nullptr);
    EXPECT_TRUE(log.Contains("LoadAssetBundleSync Error:" + VIror::AssetPath::StreamingAssetsPath() + "a"));
    // A failed load leaves no claim behind, so the caller has nothing to unload.
    EXPECT_EQ(l.GetRefCount("a"), 0);
}

TEST_F(AssetBundleLoader, CorruptedBundleIsRefusedWithAClearError) {
    auto& l = Build({{"a", {}, {{"Assets/a.txt", "hello"}}}});
    std::string bytes = dir.Read("a");
    // Flipping one bit of the last byte keeps the file's length, so the checksum has to find the
    // damage.
    bytes.back() ^= 0x01;
    dir.Write("a", bytes);
    LogCapture log;
    EXPECT_EQ(l.LoadSync("a"), nullptr);
    EXPECT_TRUE(log.Contains("bundle '" + dir.Str() + "/a': checksum mismatch for 'Assets/a.txt'"));
    EXPECT_TRUE(log.Contains("LoadAssetBundleSync Error:" + dir.Str() + "/a"));
}

TEST_F(AssetBundleLoader, ClearUnloadsEverythingIncludingLoadsInFlight) {
    auto& l = Build({{"a", {}, {{"Assets/a.txt", "a"}}}, {"b", {}, {{"Assets/b.txt", "b"}}}});
    l.LoadSync("a");
    l.LoadAsync("b", Note("b"));
    l.Clear();
    // Gives the read that was in flight time to finish; its result must neither load b nor call
    // back.
    Frames(2);
    l.Update();
    EXPECT_THAT(LoadedBundles(), IsEmpty());
    EXPECT_THAT(calls, IsEmpty());
    // Clear drops the name table too, so the path comes back unresolved.
    EXPECT_EQ(l.GetBundleName("Assets/a.txt"), "Assets/a.txt");
}

// The browser build fetches manifests and bundles with the network manager's HTTP client (here from
// local paths, which the web-request layer reads as files) and reads them from memory.
class AssetBundleLoaderBrowser : public AssetBundleLoader {
protected:
    void SetUp() override {
        AssetBundleLoader::SetUp();
        // Set before a test makes its loader, so the manifests already take the download path.
        engine::Application::SetPlatform(engine::RuntimePlatform::WebGLPlayer);
    }
};

TEST_F(AssetBundleLoaderBrowser, ManifestsAndBundlesArriveOverHttp) {
    WriteBuild({{"a", {"b"}, {{"Assets/a.txt", "a"}}}, {"b", {}, {{"Assets/b.txt", "b"}}}});
    loader = std::make_unique<VIror::AssetBundleLoader>();
    loader->LoadMainfest("Android");
    loader->LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
    EXPECT_FALSE(loader->IsReady());  // nothing arrives inside the call
    ASSERT_TRUE(StepUntil([&] { return loader->IsReady(); }));
    EXPECT_EQ(loader->GetBundleName("Assets/b.txt"), "b");

    loader->LoadAsync("Assets/a.txt", Note("a"));
    // A synchronous request before the bytes arrived answers null; the load still completes.
    EXPECT_EQ(loader->LoadSync("b"), nullptr);
    ASSERT_TRUE(StepUntil([&] { return loader->IsLoaded("a"); }));
    EXPECT_THAT(calls, ElementsAre("a:a"));
    // The 1 is the claim a holds on its dependency; the synchronous request that got null left
    // none.
    EXPECT_EQ(loader->GetRefCount("b"), 1);
    loader->Unload("a");
    loader->Update();
    EXPECT_THAT(LoadedBundles(), IsEmpty());
}

TEST_F(AssetBundleLoaderBrowser, FailedDownloadFailsTheLoadOnceWithItsError) {
    WriteBuild({{"a", {}, {{"Assets/a.txt", "a"}}}});
    loader = std::make_unique<VIror::AssetBundleLoader>();
    loader->LoadMainfest("Android");
    loader->LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
    ASSERT_TRUE(StepUntil([&] { return loader->IsReady(); }));
    // Removed only after the manifests have arrived, so the bundle's own download is what fails.
    std::filesystem::remove(dir.Path() / "a");
    LogCapture log;
    loader->LoadAsync("a", Note("a"));
    ASSERT_TRUE(StepUntil([&] { return !calls.empty(); }));
    EXPECT_THAT(calls, ElementsAre("a:null"));
    EXPECT_TRUE(log.Contains("LoadAssetbundle http path error ! assetName:a"));
    EXPECT_EQ(loader->LoadingCount(), 0u);  // the slot is free again

    loader->LoadMainfest("iOS");  // no such bundle
    // The failure shows up in a later step, so the test waits for the log line and not for a
    // return value.
    ASSERT_TRUE(StepUntil([&] { return log.Contains("LoadMainfest ab NULL error ! --"); }));
    EXPECT_TRUE(log.Contains("bundle download failed: "));
    // The tables from the first manifests stay in use after the failed download.
    EXPECT_TRUE(loader->IsReady());
}
