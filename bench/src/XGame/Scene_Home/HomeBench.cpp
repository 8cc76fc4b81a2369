// The home city's hot paths against plain loops over the same layers:
// - the move preview's question while a 4 x 4 building is dragged over a 320 x 320 block: at every
//   cell, move the building there and ask CanPlaceByPos for each of its 16 footprint cells; the
//   plain loop reads the same block, road, wall and terrain bytes for the same cells;
// - painting 10,000 terrain vertices on two layers; the plain loop applies the same corner rules
//   with a hand-kept tile-to-mask map on the same tilemaps.
#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "VIror/Scene/SceneContext.h"
#include "XGame/Scene_Home/Building/BuildingComp.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/Terrain/XSceneTerrain.h"
#include "XGame/Scene_Home/Terrain/XTerrainTile.h"
#include "common/HomeSceneData.h"
#include "common/TimeSeconds.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

namespace {

// Compares the building placement test and the terrain painter with direct loops that apply the
// same rules to the same cells. Each benchmark builds its own small scene, times both sides in
// every iteration and keeps a result from each: the number of placeable cells, or the number of
// tiles used. Those results are compared after the loop, and a mismatch marks the run as an error.
// The engine is shut down at both ends of a benchmark, the second time while the local assets and
// tiles lent to it are still alive.
constexpr int Side = 320;

void BM_CanPlaceByPosOverTheBlock(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    auto data = testing_support::HomeSceneData::Empty(0, 0, Side, Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) {
            const size_t i = data.Index(x, y);
            // Terrain comes in patches of 7 x 5 cells, with 2 where the patch numbers add up to a
            // multiple of 4: x 0 to 6 with y 0 to 4 is 2, and x = 7 beside it is 1.
            data.terrain[i] = (x / 7 + y / 5) % 4 == 0 ? 2 : 1;
            if (x % 13 == 0) data.road[i] = 1;
            if (y % 17 == 0) data.wall[i] = 1;
            // One cell in 11 gets a block byte from 0 to 3, so values the plain loop accepts (0
            // and 3) and refuses (1 and 2) both occur.
            if ((x * 31 + y) % 11 == 0) data.block[i] = static_cast<uint8_t>((x + y) % 4);
        }
    engine::TextAsset asset("Assets/Scenes/Bench.bytes", data.Bytes());
    auto* root = engine::GameObject::Create("Home");
    root->SetActive(false);
    auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
    auto* scene = root->AddComponent<VIror::MainScene>();
    scene->SetGridField(grid);
    scene->SetSceneData(&asset);
    root->SetActive(true);
    VIror::SceneContext::CurrentTilemapSceneRaw = scene;
    auto* go = engine::GameObject::Create("Building", root->GetTransform());
    // Inactive until the size and place type are set, so the building is switched on fully
    // configured.
    go->SetActive(false);
    auto* b = go->AddComponent<VIror::BuildingComp>();
    b->SetCellSize({4, 4, 1});
    b->SetPlaceType(VIror::BuildingPlaceType::Land);
    go->SetActive(true);
    const VIror::MainSceneBlock& block = *scene->GetMainSceneBlock();
    const auto& blockBytes = *block.GetBlockData();
    const auto& terrain = *block.GetTerrainData();
    const auto& road = *block.GetRoadData();
    const auto& wall = *block.GetWallData();

    double ours = 0, plain = 0, moves = 0;
    int64_t oursGood = 0, plainGood = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counts compared at the end belong to the last pass and do not
        // grow with the iterations.
        oursGood = plainGood = 0;
        ours += testing_support::TimeSeconds([&] {
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x) {
                    // The move comes first, so the 16 questions are asked with the building at
                    // this cell; a pass asks 320 * 320 * 16 = 1,638,400.
                    b->SetCellPosition({x, y, 0});
                    for (int j = 0; j < 4; ++j)
                        for (int i = 0; i < 4; ++i) oursGood += b->CanPlaceByPos({x + i, y + j, 0});
                }
        });
        plain += testing_support::TimeSeconds([&] {
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x)
                    for (int j = 0; j < 4; ++j)
                        for (int i = 0; i < 4; ++i) {
                            const int cx = x + i, cy = y + j;
                            // A cell past the upper edges counts as not placeable: at x = 318, i =
                            // 2 and i = 3 are skipped. Negative cells cannot occur, as x and y
                            // start at 0.
                            if (cx >= Side || cy >= Side) continue;
                            const size_t k = static_cast<size_t>(cx) + static_cast<size_t>(cy) * Side;
                            const uint8_t v = blockBytes[k];
                            // A block byte of 0 or 3 passes, any other value refuses the cell, and
                            // so does any road or wall. What is left counts unless its terrain is
                            // 2.
                            if ((v != 0 && v != 3) || road[k] != 0 || wall[k] != 0) continue;
                            plainGood += terrain[k] != 2;
                        }
        });
        // The moves alone, to tell the drag's transform updates from the placement questions.
        moves += testing_support::TimeSeconds([&] {
            for (int y = 0; y < Side; ++y)
                for (int x = 0; x < Side; ++x) b->SetCellPosition({x, y, 0});
        });
        benchmark::DoNotOptimize(oursGood);
        benchmark::DoNotOptimize(plainGood);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["moves_ms"] = moves * 1e3 / n;
    // ours covers moves and questions together, so the moves are taken off first: 10 ms less 4 ms,
    // against 3 ms, gives 2.
    state.counters["questions_slowdown"] = (ours - moves) / plain;
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters["plain_ms"] = plain * 1e3 / n;
    state.counters["slowdown"] = ours / plain;
    if (oursGood != plainGood) state.SkipWithError("the building and the plain loop disagree");
    engine::Engine::Shutdown();
    // The context was pointed at a scene of this engine, so it is reset once the engine is down.
    VIror::SceneContext::ResetForTests();
}
BENCHMARK(BM_CanPlaceByPosOverTheBlock)->Unit(benchmark::kMillisecond);

// A terrain tile with one sub-tile per rule, where rule m stands for corner mask m. Each sub-tile
// is a separate object, which lets the plain loop tell a mask from a tile pointer. subs owns them
// and the rules just refer to them, so a Terrain must outlive the layers that show it.
struct Terrain {
    std::unique_ptr<VIror::XTerrainTile> tile = std::make_unique<VIror::XTerrainTile>("Assets/t.terraintile");
    std::vector<std::unique_ptr<engine::Tile>> subs;
    Terrain() {
        for (int m = 0; m < VIror::XTerrainTile::MaxLength; ++m) {
            subs.push_back(std::make_unique<engine::Tile>("sub"));
            VIror::XTerrainTile::TilingRule rule;
            rule.m_SubTiles = {engine::Ref<engine::TileBase>(subs.back().get())};
            tile->m_TilingRules.push_back(rule);
        }
    }
};

void BM_XSceneTerrainPaint(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    Terrain land, water;
    auto* go = engine::GameObject::Create("Terrain");
    auto* painter = go->AddComponent<VIror::XSceneTerrain>();
    auto* layer0 = engine::GameObject::Create("L0", go->GetTransform())->AddComponent<engine::Tilemap>();
    auto* layer1 = engine::GameObject::Create("L1", go->GetTransform())->AddComponent<engine::Tilemap>();
    painter->SetLayer(0, layer0);
    painter->SetLayer(1, layer1);
    // Water is registered on layer 1 but not painted, so the painter has a second layer to deal
    // with while that layer stays empty.
    for (auto [t, layer] : {std::pair{&land, 0}, std::pair{&water, 1}}) {
        auto pair = std::make_shared<VIror::XTilePair>();
        pair->tile = t->tile.get();
        pair->layer = layer;
        painter->GetTilePairList()->push_back(pair);
    }
    std::unordered_map<const engine::TileBase*, int> mask;
    for (int m = 0; m < 16; ++m) mask[land.subs[static_cast<size_t>(m)].get()] = m;
    // Position k is both the offset from a vertex to a cell and the bit that vertex sets in the
    // cell's mask, so reordering these changes which sub-tile is chosen.
    const engine::Vector3Int corner[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

    double ours = 0, plain = 0;
    int oursTiles = 0, plainTiles = 0;
    for (auto _ : state) {
        layer0->ClearAllTiles();
        layer1->ClearAllTiles();
        ours += testing_support::TimeSeconds([&] {
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) painter->Paint(land.tile.get(), {x, y, 0});
        });
        oursTiles = layer0->GetUsedTilesCount();
        layer0->ClearAllTiles();
        plain += testing_support::TimeSeconds([&] {
            for (int y = 0; y < 100; ++y)
                for (int x = 0; x < 100; ++x) {
                    const engine::Vector3Int p{x, y, 0};
                    // The other layer: the vertex is cleared only when its four tiles are there.
                    bool all = true;
                    // Layer 1 is empty here, so the first lookup yields null and the && skips the
                    // other three.
                    for (const auto& c : corner) all = all && layer1->GetTile(p + c) != nullptr;
                    benchmark::DoNotOptimize(all);
                    for (int k = 0; k < 4; ++k) {
                        const engine::Vector3Int cell = p + corner[k];
                        engine::TileBase* t = layer0->GetTile(cell);
                        // An empty cell counts as mask 0. at throws for a tile not in the map, but
                        // the layer was cleared and then filled from land.subs alone.
                        const int m = t ? mask.at(t) : 0;
                        if (m & (1 << k)) continue;
                        // Vertex (0, 0) gives cell (1, 0) mask 2, and vertex (1, 0) then makes it
                        // 2 | 1 = 3. A cell reached by four vertices ends at 15.
                        layer0->SetTile(cell, land.subs[static_cast<size_t>(m | (1 << k))].get());
                    }
                }
        });
        // 100 x 100 vertices reach 101 x 101 cells, so the count is 10,201.
        plainTiles = layer0->GetUsedTilesCount();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters["plain_ms"] = plain * 1e3 / n;
    state.counters["slowdown"] = ours / plain;
    if (oursTiles != plainTiles) state.SkipWithError("the painter and the plain loop disagree");
    engine::Engine::Shutdown();
}
BENCHMARK(BM_XSceneTerrainPaint)->Unit(benchmark::kMillisecond);

}  // namespace
