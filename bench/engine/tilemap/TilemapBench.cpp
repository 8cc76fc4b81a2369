// Writing a map-cell step's worth of tiles (200,000 cells, 20 tile kinds) into a Tilemap, against a
// plain dense std::vector write of the same cells: the ratio is what the chunked, weakly held
// storage costs over the cheapest possible store.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "common/TimeSeconds.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

namespace {

constexpr int Side = 448;  // 448 x 448 = 200,704 cells
constexpr int Cells = 200000;

struct Write {
    engine::Vector3Int cell;
    int kind;
};

std::vector<Write> MakeWrites(unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Write> out;
    out.reserve(Cells);
    for (int i = 0; i < Cells; ++i)  // row by row, the way a map-cell step walks its grid
        out.push_back({{i % Side - Side / 2, i / Side - Side / 2, 0}, static_cast<int>(rng() % 20)});
    return out;
}

void BM_TilemapSetTile(benchmark::State& state) {
    engine::Engine::Shutdown();
    const auto writes = MakeWrites(42);
    std::vector<engine::Tile> tiles(20);
    auto* grid = engine::GameObject::Create("Grid")->AddComponent<engine::Grid>();
    auto* map = engine::GameObject::Create("Ground", grid->GetTransform())->AddComponent<engine::Tilemap>();
    std::vector<engine::TileBase*> dense(static_cast<size_t>(Side) * Side);
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        ours += testing_support::TimeSeconds([&] {
            for (const Write& w : writes) map->SetTile(w.cell, &tiles[static_cast<size_t>(w.kind)]);
        });
        baseline += testing_support::TimeSeconds([&] {
            for (const Write& w : writes)
                dense[static_cast<size_t>(w.cell.y + Side / 2) * Side + static_cast<size_t>(w.cell.x + Side / 2)] =
                    &tiles[static_cast<size_t>(w.kind)];
        });
        benchmark::DoNotOptimize(dense.data());
    }
    state.counters["ours_ms"] = ours * 1000 / static_cast<double>(state.iterations());
    state.counters["vector_ms"] = baseline * 1000 / static_cast<double>(state.iterations());
    state.counters["slowdown"] = ours / baseline;
    for (const Write& w : writes)
        if (map->GetTile(w.cell) !=
            dense[static_cast<size_t>(w.cell.y + Side / 2) * Side + static_cast<size_t>(w.cell.x + Side / 2)]) {
            state.SkipWithError("tilemap and vector differ");
            break;
        }
    engine::Engine::Shutdown();
}
BENCHMARK(BM_TilemapSetTile)->Unit(benchmark::kMillisecond);

}  // namespace
