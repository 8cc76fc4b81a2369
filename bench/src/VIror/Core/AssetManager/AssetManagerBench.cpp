// The asset cache's hot paths, each against the plainest code doing the same job:
//   - a cached LoadAsset hit, against one lookup of the normalised key in a hash map;
//   - the per-frame step with 10,000 live handles and 1,000 waiting to unload, against a loop over
//     1,000 timestamps (the least the step must look at);
//   - loading 200 bundles in dependency chains of depth 5 through the bundle loader, then giving
//     every claim back, against reading the same 200 files' bytes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <unordered_map>

#include "VIror/Base/FileUtil.h"
#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetBundleLoader.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"
#include "common/BundleWriter.h"
#include "common/TempDir.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace {

// Runs f once and returns its wall time in seconds on a monotonic clock. The benchmarks call it
// twice per iteration, once for each side, and add up two separate sums, so both sides are
// measured in alternation within the same run. The library's own iteration time covers both sides
// together, so the counters hold the figures to compare.
template <class F>
double Seconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Serves text assets held in memory.
class MemoryProvider : public VIror::AssetProviderBase {
public:
    // Owns the assets. Callers get raw pointers into it, which stay valid while the entry exists;
    // growth of the map moves the unique_ptr, not the asset it points to.
    std::unordered_map<std::string, std::unique_ptr<engine::TextAsset>> assets;
    bool FileExists(const std::string& path) override { return assets.count(path) != 0; }
    // Costs one hash lookup and no file access, and gives the same object on each call for a path.
    // The requested type is ignored, and an unknown path gives nullptr.
    engine::Object* LoadAsset(const std::string& path, engine::AssetType) override {
        auto it = assets.find(path);
        return it == assets.end() ? nullptr : it->second.get();
    }
};

// A fresh engine and asset cache with one in-memory provider of count assets "Assets/bench/<i>".
struct CacheWorld {
    // Members are destroyed after the destructor body has run, so the assets still exist while the
    // manager is torn down.
    std::shared_ptr<MemoryProvider> provider = std::make_shared<MemoryProvider>();
    VIror::AssetManager* manager;
    explicit CacheWorld(int count) {
        engine::Engine::Shutdown();
        engine::Debug::SetConsoleOutput(false);
        engine::Debug::MarkMainThread();
        engine::Time::UseFixedStep(1.0f / 60.0f);
        // The old instance has to go before Instance() is called, or the pointer kept here could
        // be to a cache still filled by an earlier benchmark.
        VIror::AssetManager::DestoryInstance();
        manager = VIror::AssetManager::Instance();
        for (int i = 0; i < count; ++i) {
            std::string key = "Assets/bench/" + std::to_string(i);
            provider->assets[key] = std::make_unique<engine::TextAsset>(key, "x");
        }
        manager->AddAssetProvider(provider, true);
    }
    ~CacheWorld() {
        VIror::AssetManager::DestoryInstance();
        engine::Engine::Shutdown();
    }
};

void BM_CachedLoadAssetHit(benchmark::State& state) {
    CacheWorld world(1);
    // Backslashes make each call pay for path normalisation. The reference loop does the same
    // replacement to reach its key "Assets/bench/0".
    const std::string name = "Assets\\bench\\0";
    VIror::AssetObject* handle = world.manager->LoadAsset(name);
    if (!handle) {
        state.SkipWithError("the asset did not load");
        return;
    }
    handle->Retain();
    std::unordered_map<std::string, VIror::AssetObject*> reference;
    reference["Assets/bench/0"] = handle;
    double oursSeconds = 0, referenceSeconds = 0;
    // One pair of clock reads covers 1,000 lookups, so the cost of reading the clock hardly shows
    // in the time per hit.
    constexpr int Batch = 1000;
    bool agree = true;
    for (auto _ : state) {
        VIror::AssetObject* ours = nullptr;
        VIror::AssetObject* plain = nullptr;
        oursSeconds += Seconds([&] {
            for (int i = 0; i < Batch; ++i) {
                ours = world.manager->LoadAsset(name);
                benchmark::DoNotOptimize(ours);
            }
        });
        referenceSeconds += Seconds([&] {
            for (int i = 0; i < Batch; ++i) {
                // A fresh copy on each pass, because the replacement below works in place and
                // would otherwise have nothing left to do after the first pass.
                std::string key = name;
                std::replace(key.begin(), key.end(), '\\', '/');
                auto it = reference.find(key);
                plain = it == reference.end() ? nullptr : it->second;
                benchmark::DoNotOptimize(plain);
            }
        });
        // Compares the last handle of each batch, outside both timed sections. One mismatch keeps
        // agree false for the rest of the run.
        agree = agree && ours == plain;
    }
    // Each iteration makes 1,000 calls: 0.05 s over 1,000 iterations is 5e7 ns / 1,000,000 calls =
    // 50 ns per hit.
    state.counters["ns_per_hit"] = oursSeconds * 1e9 / (static_cast<double>(state.iterations()) * Batch);
    state.counters["ratio_vs_map"] = oursSeconds / referenceSeconds;
    if (!agree) state.SkipWithError("handles differ");
}
BENCHMARK(BM_CachedLoadAssetHit);

void BM_UpdateWithLiveAndWaitingHandles(benchmark::State& state) {
    constexpr int LiveCount = 10000, Waiting = 1000;
    CacheWorld world(LiveCount + Waiting);
    std::vector<VIror::AssetObject*> handles;
    for (int i = 0; i < LiveCount + Waiting; ++i)
        handles.push_back(world.manager->LoadAsset("Assets/bench/" + std::to_string(i)));
    // Handles 0 to 9,999 get a lasting claim; the last 1,000 get none, which is what sends them to
    // the waiting list in the next Update.
    for (int i = 0; i < LiveCount; ++i) handles[i]->Retain();
    world.manager->Update();  // temporary references dropped: 1,000 handles wait at count 0
    engine::Time::SetTimeScale(0.0f);  // none of them becomes due while we measure
    std::vector<float> reference(Waiting, 0.0f);
    double oursSeconds = 0, referenceSeconds = 0;
    int due = 0;
    for (auto _ : state) {
        oursSeconds += Seconds([&] { world.manager->Update(); });
        referenceSeconds += Seconds([&] {
            const float now = engine::Time::GetTime();
            // With every timestamp at 0, due stays 0 only while the engine clock reads no more
            // than UnloadDelayTime. The check after the loop depends on that.
            for (float begin : reference) due += now - begin > VIror::AssetManager::UnloadDelayTime;
            benchmark::DoNotOptimize(due);
        });
    }
    // The time scale belongs to the engine, not to this world, so it is put back before the
    // function can end.
    engine::Time::SetTimeScale(1.0f);
    state.counters["us_per_step"] = oursSeconds * 1e6 / static_cast<double>(state.iterations());
    state.counters["ratio_vs_scan"] = oursSeconds / referenceSeconds;
    // Expects 11,000 loaded and 1,000 waiting, as before the loop. Had handles been unloaded on
    // the way, later steps would have had less to look at and the average would be too low.
    if (world.manager->LoadedCount() != static_cast<size_t>(LiveCount + Waiting) || due != 0 ||
        world.manager->DelayUnloadCount() != static_cast<size_t>(Waiting))
        state.SkipWithError("the step unloaded or dropped handles");
}
BENCHMARK(BM_UpdateWithLiveAndWaitingHandles);

// 200 bundles in 40 chains: c<k>_0 -> c<k>_1 -> ... -> c<k>_4, each holding one 4 KiB asset.
struct BundleBuild {
    // Holds the files that paths refers to, so this object must outlive any loading from them.
    testing_support::TempDir dir;
    std::vector<std::string> names, heads, paths;
    BundleBuild() {
        std::vector<engine::AssetBundleManifest::BundleInfo> infos;
        std::string body(4096, 'b');
        for (int chain = 0; chain < 40; ++chain)
            for (int depth = 0; depth < 5; ++depth) {
                const std::string name = "c" + std::to_string(chain) + "_" + std::to_string(depth);
                const std::string next = "c" + std::to_string(chain) + "_" + std::to_string(depth + 1);
                paths.push_back(testing_support::WriteBundleFile(dir.Str(), name, {{"Assets/" + name + ".txt", body}}));
                names.push_back(name);
                // c0_0 lists c0_1 and so on to c0_3, which lists c0_4. At depth 4 the list is
                // empty and the computed name c0_5 goes unused.
                infos.push_back({name, "h", depth < 4 ? std::vector<std::string>{next} : std::vector<std::string>{}});
                if (depth == 0) heads.push_back(name);
            }
        // Written after the loop because it needs all 200 entries. It is not added to paths, so
        // the reference side doesn't read it.
        testing_support::WriteBundleFile(dir.Str(), "Android",
                                         {{engine::AssetBundleManifest::AssetPath,
                                           engine::AssetBundleManifest::ToJson(infos), engine::AssetType::Manifest}});
        testing_support::WriteBundleFile(dir.Str(), "res/manifest", {{"Assets/Res/Manifest.json", "{}"}});
    }
};

void BM_LoadBundleChains(benchmark::State& state) {
    // Declared before world and loader, so it is destroyed after them and the directory outlasts
    // both.
    BundleBuild build;
    CacheWorld world(0);
    VIror::XDebug::SetEnableLog(false);
    world.manager->AddSearchPath(build.dir.Str() + "/");
    VIror::AssetBundleLoader loader;
    // Both manifests are loaded ahead of the loop, which keeps their cost out of the timing. The
    // names must match those BundleBuild wrote.
    loader.LoadMainfest("Android");
    loader.LoadResManifest("res/manifest", "Assets/Res/Manifest.json");
    double oursSeconds = 0, referenceSeconds = 0;
    size_t loadedBundles = 0, referenceFiles = 0;
    for (auto _ : state) {
        oursSeconds += Seconds([&] {
            // Only the 40 heads are requested; each has to bring in its four dependencies, giving
            // 40 x 5 = 200 bundles.
            for (const std::string& head : build.heads) benchmark::DoNotOptimize(loader.LoadSync(head));
            // Must be read before the unloads below, while the bundles are still loaded.
            loadedBundles = engine::AssetBundle::GetAllLoadedAssetBundles().size();
            // Claims are given back for the heads alone, so releasing a head has to release its
            // chain too. The check at the end of the iteration expects nothing loaded after this
            // and one Update.
            for (const std::string& head : build.heads) loader.Unload(head);
            loader.Update();
        });
        referenceSeconds += Seconds([&] {
            referenceFiles = 0;
            for (const std::string& path : build.paths)
                if (auto bytes = VIror::FileUtil::GetFileBytes(path)) {
                    benchmark::DoNotOptimize(bytes->data());
                    ++referenceFiles;
                }
        });
        // Bundles left over would make the next iteration's loads cheaper than real ones, so
        // measuring stops; the last check below then reports the error.
        if (!engine::AssetBundle::GetAllLoadedAssetBundles().empty()) break;
    }
    VIror::XDebug::SetEnableLog(true);
    state.counters["ms_per_200"] = oursSeconds * 1e3 / static_cast<double>(state.iterations());
    state.counters["ratio_vs_files"] = oursSeconds / referenceSeconds;
    if (loadedBundles != build.names.size() || referenceFiles != build.paths.size())
        state.SkipWithError("not every bundle loaded");
    else if (!engine::AssetBundle::GetAllLoadedAssetBundles().empty())
        state.SkipWithError("bundles left loaded after every claim was given back");
}
BENCHMARK(BM_LoadBundleChains)->Unit(benchmark::kMillisecond);

}  // namespace
