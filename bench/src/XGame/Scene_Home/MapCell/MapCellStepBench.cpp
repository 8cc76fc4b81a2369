// The map-cell step on 320 x 320 records with warmth moving everywhere: one full step of the
// computer (its records shared with the kernels, the three kernels' work done in one pass over
// bands of rows, then the bands' changes joined into the lists) on all cores and on one, against
// (a) the reference kernels (one call per thread index, single-threaded) with an upload, a
//     read-back and the change scan, into the same buffers and lists, and
// (b) the floor: the step's passes over the 2 MB record array done as memcpy (upload, the three
//     kernels' read-and-write of every record, read-back: five copies).
// Also the manager's whole frame step with 100 heat points, and the first step of a new city
// with all 102,400 fog changes applied to a tilemap.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "XGame/Scene_Home/MapCell/MapCellComputer.h"
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "common/MapCellReference.h"
#include "common/MemoryProvider.h"
#include "common/TimeSeconds.h"
#include "engine/compute/ComputeShader.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/BandWorkers.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

namespace {

using VIror::MCVect;
namespace ref = testing_support::mapcell_reference;
constexpr int N = VIror::MapCellGrid::Count;

std::vector<MCVect> MovingRecords() {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> warmth(-20, 40);
    std::vector<MCVect> out(N);
    for (MCVect& r : out) r = {warmth(rng), 1, 0, 1, 0};
    return out;
}

std::vector<std::shared_ptr<std::vector<float>>> SnowClasses() {
    return {std::make_shared<std::vector<float>>(std::vector<float>{20, 0}),
            std::make_shared<std::vector<float>>(std::vector<float>{5, 2}),
            std::make_shared<std::vector<float>>(std::vector<float>{-1000, 3})};
}

// The change scan of a step, as the computer does it: fog and snow entries in index order.
int Scan(const std::vector<MCVect>& r, std::vector<VIror::ChangedMCFog>& fog, std::vector<VIror::ChangedMCSnow>& snow) {
    size_t f = 0, s = 0;
    for (int i = 0; i < N; ++i) {
        if (r[i].bFog == 2 || r[i].bFog == -2) fog[f++] = {i, r[i].bFog < 0 ? 1 : 0};
        if (r[i].sEnum < 0) snow[s++] = {i, -r[i].sEnum == 9999999 ? 0 : -r[i].sEnum};
    }
    if (f < fog.size()) fog[f].index = -1;
    if (s < snow.size()) snow[s].index = -1;
    return static_cast<int>(f + s);
}

void BM_MapCellStep(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    engine::ComputeShader shader(VIror::MapCellKernels::KernelSetName);
    VIror::MapCellComputer computer;
    computer.Init(&shader);
    *computer.SnowEnumList() = SnowClasses();
    const std::vector<MCVect> start = MovingRecords();
    ref::Buffers b;
    const float t[] = {20, 5, -1000, -1000, -1000, -1000, -1000, -1000, -1000};
    std::memcpy(b.snowEnum, t, sizeof(t));
    std::vector<MCVect> gpu(N), cpu(N);
    std::vector<VIror::ChangedMCFog> fog(N);
    std::vector<VIror::ChangedMCSnow> snow(N);
    std::vector<MCVect> floorSrc = start, floorDst(N);

    // Arg 0: every core; otherwise that many threads. The thread count is set once: changing it
    // restarts the workers.
    engine::BandWorkers::SetThreadCount(static_cast<int>(state.range(0)));
    const int threads = engine::BandWorkers::GetThreadCount();
    double ours = 0, reference = 0, floor = 0;
    for (auto _ : state) {
        computer.Records() = start;
        computer.SetDataChange(true);  // every step uploads
        ours += testing_support::TimeSeconds([&] { computer.ExecuteVect(); });
        benchmark::DoNotOptimize(computer.Records().data());

        cpu = start;
        reference += testing_support::TimeSeconds([&] {
            std::memcpy(gpu.data(), cpu.data(), N * sizeof(MCVect));  // upload
            b.vectDst.swap(gpu);
            ref::Step(b);
            b.vectDst.swap(gpu);
            std::memcpy(cpu.data(), gpu.data(), N * sizeof(MCVect));  // read-back
            benchmark::DoNotOptimize(Scan(cpu, fog, snow));
        });
        floor += testing_support::TimeSeconds([&] {
            for (int pass = 0; pass < 5; ++pass) {
                std::memcpy(floorDst.data(), floorSrc.data(), N * sizeof(MCVect));
                floorSrc.swap(floorDst);
            }
            benchmark::DoNotOptimize(floorSrc.data());
        });
    }
    engine::BandWorkers::SetThreadCount(0);
    const double n = static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.counters["step_ms"] = ours * 1e3 / n;
    state.counters["reference_ms"] = reference * 1e3 / n;
    state.counters["floor_ms"] = floor * 1e3 / n;
    state.counters["vs_reference"] = reference / ours;  // aim with every core: at least 5
    state.counters["vs_floor"] = ours / floor;          // aim with every core: at most 3
}
BENCHMARK(BM_MapCellStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

class Assets {
public:
    Assets() {
        VIror::AssetManager::DestoryInstance();
        provider->Add(VIror::MapCellComputer::ShaderPath,
                      std::make_unique<engine::ComputeShader>(VIror::MapCellKernels::KernelSetName));
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
    }
    ~Assets() { VIror::AssetManager::DestoryInstance(); }
    std::shared_ptr<testing_support::MemoryProvider> provider = std::make_shared<testing_support::MemoryProvider>();
};

// MapCellMgr.Update with 100 heat points over a 320 x 320 block, warmth moving; the frame copies
// warmth back into the cells at most every 0.5 s, so most frames are the step and the lists.
void BM_MapCellMgrFrame(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    Assets assets;
    VIror::MapCellMgr mgr;
    mgr.Init({0, 0, 0}, {320, 320, 1}, nullptr);
    *mgr.GetSnowEnumList() = SnowClasses();
    for (int i = 0; i < 100; ++i) mgr.SetHeatPointState((i * 97) % 320, (i * 61 + 13) % 320, true, static_cast<float>(30 + i % 10));
    for (int i = 0; i < 3; ++i) mgr.Update();
    for (auto _ : state) {
        mgr.MarkDataChanged();  // keeps the steps running however far the warmth got
        mgr.Update();
        benchmark::DoNotOptimize(mgr.GetFogData()->data());
    }
    mgr.Clear();
}
BENCHMARK(BM_MapCellMgrFrame)->Unit(benchmark::kMillisecond);

// A new city's first step: every record fogs, and every change is put on the fog tilemap.
void BM_NewCityFirstStep(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    Assets assets;
    auto* root = engine::GameObject::Create("Fog");
    root->AddComponent<engine::Grid>();
    auto* map = engine::GameObject::Create("Ground/Fog", root->GetTransform())->AddComponent<engine::Tilemap>();
    engine::Tile fogTile("fog");
    for (auto _ : state) {
        state.PauseTiming();
        VIror::MapCellMgr mgr;
        mgr.Init({0, 0, 0}, {320, 320, 1}, nullptr);
        map->ClearAllTiles();
        state.ResumeTiming();
        mgr.Update();
        const auto& fog = *mgr.GetFogData();
        for (size_t k = 0; k + 3 < fog.size(); k += 4)
            map->SetTile({fog[k + 2], fog[k + 3], 0}, fog[k + 1] == 1 ? &fogTile : nullptr);
        state.counters["fog_changes"] = static_cast<double>(fog.size() / 4);
        state.PauseTiming();
        mgr.Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewCityFirstStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
