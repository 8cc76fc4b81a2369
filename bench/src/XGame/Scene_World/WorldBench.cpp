// The world map's hot paths against plain code over the same bytes and cells:
// - loading a 1,024 x 1,024 world map's scene data (three layer sections, then the block record)
//   and a trade data file of 1,000 roads of 100 cells, 200 cities and 50 regions; the plain
//   reader walks the same bytes with memcpy into the same containers;
// - enabling and then disabling 1,000 road paths of 100 cells, half of each road shared with the
//   next one; the plain loop keeps the same per-cell counts in a hash map and paints the same
//   tilemap.
#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/SceneLayerRecord.h"
#include "XGame/Scene_World/TradeDataBlock.h"
#include "XGame/Scene_World/TradeRoadPath.h"
#include "common/TimeSeconds.h"
#include "common/WorldSceneData.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

namespace {

// One pass enables Roads x RoadCells = 100,000 road cells, and the block has Side x Side =
// 1,048,576 bytes.
constexpr int Side = 1024;
constexpr int Roads = 1000;
constexpr int RoadCells = 100;

// Gives a road as one straight horizontal run, each start 50 cells after the last. The start wraps
// at Side and the row then goes up by 3, so runs from different wraps never touch: road 20 starts
// at x 1000 in row 0, road 21 at 1050 - 1024 = 26 in row 3. Within a row neighbours share 50
// cells, and no cell belongs to more than two roads.
std::vector<engine::Vector3Int> RoadCellsOf(int road) {
    std::vector<engine::Vector3Int> cells;
    for (int k = 0; k < RoadCells; ++k) cells.emplace_back(road * 50 % Side + k, road * 50 / Side * 3, 0);
    return cells;
}

// Builds the trade data both readers load. Road ids are the loop index, which the later lookups of
// road 7 rely on, and the cells come from RoadCellsOf, so both benchmarks use the same roads.
testing_support::TradeData BenchTrade() {
    testing_support::TradeData t;
    for (int i = 0; i < 200; ++i) t.cities.push_back({i, i, i, {{i, i, 4, 4}, {i + 4, i, 2, 2}}});
    for (int r = 0; r < Roads; ++r) {
        testing_support::TradeData::Road road{r, {}};
        for (const auto& c : RoadCellsOf(r)) road.cells.push_back({c.x, c.y});
        t.roads.push_back(std::move(road));
    }
    for (int i = 0; i < 50; ++i) t.regions.push_back({i, {{i * 10, i * 10, 10, 10}}});
    t.skipped = 100;
    t.records = {{3}, {5}};
    return t;
}

// The plain reader: the same layout read with memcpy, no checks beyond the end of the bytes.
struct PlainReader {
    const uint8_t* p;
    const uint8_t* end;
    // With fewer than 4 bytes left the result is 0, so a count read there gives a loop that does
    // not run. memcpy is used because the cursor may be unaligned after a byte array has been
    // skipped.
    int32_t Int() {
        int32_t v = 0;
        if (end - p >= 4) std::memcpy(&v, p, 4);
        p += 4;
        return v;
    }
};

// Walks both byte strings front to back with one cursor each. Nothing in the layout is named or
// tagged apart from the section type, so each field has to be consumed in order even when its
// value is dropped.
void PlainLoad(const std::string& scene, const std::string& trade, std::vector<uint8_t>& block,
               std::map<int, std::vector<engine::Vector3Int>>& roads, std::map<int, std::vector<engine::BoundsInt>>& cities,
               std::map<int, std::vector<engine::BoundsInt>>& regions) {
    PlainReader s{reinterpret_cast<const uint8_t*>(scene.data()), reinterpret_cast<const uint8_t*>(scene.data()) + scene.size()};
    for (int i = 0; i < 3; ++i) {
        const int32_t type = s.Int();
        // A type 0 section is just its type number. With the sections used below, the first turn
        // reads 0 and goes on, the second reads 5 and skips 256 x 256 = 65,536 bytes, and the
        // third reads 3 and stops right before the block record.
        if (type == 0) continue;
        if (type == 3) break;
        s.Int();
        s.Int();
        // Declarators are initialised left to right, so the width is read before the height.
        const int32_t w = s.Int(), h = s.Int();
        s.p += static_cast<size_t>(w) * static_cast<size_t>(h);
    }
    s.Int();
    s.Int();
    const int32_t sx = s.Int(), sy = s.Int();
    // Copies sx * sy bytes without checking them against the end, so the scene string has to hold
    // the whole block.
    block.assign(s.p, s.p + static_cast<size_t>(sx) * static_cast<size_t>(sy));
    PlainReader t{reinterpret_cast<const uint8_t*>(trade.data()), reinterpret_cast<const uint8_t*>(trade.data()) + trade.size()};
    auto rects = [&](std::vector<engine::BoundsInt>& out) {
        const int32_t n = t.Int();
        for (int32_t k = 0; k < n; ++k) {
            // Named variables fix the reading order; four Int calls written as constructor
            // arguments could run in any order.
            const int32_t x = t.Int(), y = t.Int(), w = t.Int(), h = t.Int();
            out.emplace_back(engine::Vector3Int(x, y, 0), engine::Vector3Int(w, h, 1));
        }
    };
    for (int32_t n = t.Int(), i = 0; i < n; ++i) {
        const int32_t id = t.Int();
        t.Int();
        t.Int();
        rects(cities[id]);
    }
    for (int32_t n = t.Int(), i = 0; i < n; ++i) {
        // The id is taken here, before the cell count in the loop header below, as the layout has
        // them.
        auto& cells = roads[t.Int()];
        for (int32_t m = t.Int(), k = 0; k < m; ++k) {
            const int32_t x = t.Int(), y = t.Int();
            cells.emplace_back(x, y, 0);
        }
    }
    // The argument is evaluated before rects runs, so the region id is read ahead of its rectangle
    // count.
    for (int32_t n = t.Int(), i = 0; i < n; ++i) rects(regions[t.Int()]);
    // The right side of the assignment runs first, so Int has already moved the cursor past the
    // count when the skip is added: a count of 100 moves it 4 + 400 bytes.
    t.p += 4 * static_cast<size_t>(t.Int());
    for (int32_t n = t.Int(), i = 0; i < n; ++i) t.Int();
    for (int32_t n = t.Int(), i = 0; i < n; ++i) {
        // Each record is 12 bytes, then a count, then 16 bytes for each item counted.
        t.p += 12;
        t.p += 16 * static_cast<size_t>(t.Int());
    }
}

// Times both readers in the same iteration on the same two strings. Building and freeing the
// containers falls inside the timed lambdas on both sides.
void BM_WorldDataLoad(benchmark::State& state) {
    engine::Debug::SetConsoleOutput(false);
    auto sceneData = testing_support::WorldSceneData::Empty(0, 0, Side, Side);
    sceneData.sections = {{0}, {5, 0, 0, 256, 256, 1}, {3}};
    for (size_t i = 0; i < sceneData.block.size(); i += 7) sceneData.block[i] = 1;
    const std::string scene = sceneData.Bytes(), trade = BenchTrade().Bytes();
    const double megabytes = static_cast<double>(scene.size() + trade.size()) / 1e6;
    double ours = 0, plain = 0;
    size_t oursRoads = 0, plainRoads = 0;
    for (auto _ : state) {
        ours += testing_support::TimeSeconds([&] {
            // The copy of the string into the reader's vector is part of our time; the plain
            // reader works on the string in place.
            VIror::XBinaryReader sceneReader(std::vector<uint8_t>(scene.begin(), scene.end()));
            auto block = std::make_shared<VIror::SceneBlock>();
            // The scene goes first because LoadBlock below is given the block it fills.
            VIror::SceneLayerRecord::LoadWorldBlock(*block, sceneReader);
            VIror::XBinaryReader tradeReader(std::vector<uint8_t>(trade.begin(), trade.end()));
            VIror::TradeDataBlock data;
            data.LoadBlock(block, tradeReader);
            // The check value is the road count plus the cells of road 7: 1,000 + 100 = 1,100.
            oursRoads = data.roadInfoList.size() + data.roadInfoList.at(7)->cellList.size();
            benchmark::DoNotOptimize(block->GetBlockData()->data());
        });
        plain += testing_support::TimeSeconds([&] {
            // The same containers as ours: the block's bytes, a zero road byte per cell, the maps.
            std::vector<uint8_t> block;
            std::map<int, std::vector<engine::Vector3Int>> roads;
            std::map<int, std::vector<engine::BoundsInt>> cities, regions;
            PlainLoad(scene, trade, block, roads, cities, regions);
            std::vector<uint8_t> roadBytes(block.size(), 0);
            plainRoads = roads.size() + roads.at(7).size();
            benchmark::DoNotOptimize(block.data());
            benchmark::DoNotOptimize(roadBytes.data());
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_MBps"] = megabytes * n / ours;
    state.counters["plain_MBps"] = megabytes * n / plain;
    state.counters["slowdown"] = ours / plain;
    // Compares the sums of the last iteration only, a cheap sign that both readers parsed the
    // roads alike.
    if (oursRoads != plainRoads) state.SkipWithError("the two readers disagree");
}
BENCHMARK(BM_WorldDataLoad)->Unit(benchmark::kMillisecond);

// Both sides paint the same tilemap in turn, so each has to leave it empty for the other.
void BM_RoadPathsEnableDisable(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    VIror::TradeRoadPath::ResetShareCellRefForTests();
    engine::Tile stone("stone");
    auto* map = engine::GameObject::Create("Roads")->AddComponent<engine::Tilemap>();
    std::vector<VIror::TradeRoadPath*> roads;
    std::vector<std::vector<engine::Vector3Int>> cells;
    for (int r = 0; r < Roads; ++r) {
        auto* go = engine::GameObject::Create("Road");
        // The object stays inactive while the path gets its tilemap, tile and cells, and the path
        // is disabled before the object is activated, which leaves the first enabling to the timed
        // loop.
        go->SetActive(false);
        auto* road = go->AddComponent<VIror::TradeRoadPath>();
        road->SetTilemap(map);
        road->SetRoadTile(&stone);
        cells.push_back(RoadCellsOf(r));
        road->SetCellList(cells.back());
        road->SetEnabled(false);
        go->SetActive(true);
        roads.push_back(road);
    }
    std::unordered_map<engine::Vector3Int, int> counts;
    double ours = 0, plain = 0;
    int oursTiles = 0, plainTiles = 0;
    for (auto _ : state) {
        ours += testing_support::TimeSeconds([&] {
            for (auto* road : roads) road->SetEnabled(true);
            // Counted while all roads are on, since both counts would be 0 after the disabling.
            // The 1,000 roads lie in 49 rows and cover 50 x 1,000 + 50 x 49 = 52,450 different
            // cells.
            oursTiles = map->GetUsedTilesCount();
            for (auto* road : roads) road->SetEnabled(false);
        });
        plain += testing_support::TimeSeconds([&] {
            // Only the first road on a cell paints it. Cell (50, 0) lies on roads 0 and 1: road 0
            // takes the count from 0 to 1 and paints, road 1 only makes it 2.
            for (const auto& list : cells)
                for (const auto& c : list)
                    if (counts[c]++ == 0) map->SetTile(c, &stone);
            plainTiles = map->GetUsedTilesCount();
            for (const auto& list : cells)
                for (const auto& c : list) {
                    auto at = counts.find(c);
                    if (at == counts.end()) continue;
                    // The last road on a cell clears it. For (50, 0), road 0 lowers the count from
                    // 2 to 1 and the tile stays; road 1 finds 1, erases the entry and removes the
                    // tile.
                    if (at->second <= 1) {
                        counts.erase(at);
                        map->SetTile(c, nullptr);
                    } else {
                        --at->second;
                    }
                }
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters["plain_ms"] = plain * 1e3 / n;
    state.counters["slowdown"] = ours / plain;
    if (oursTiles != plainTiles || map->GetUsedTilesCount() != 0) state.SkipWithError("the two disagree");
    // The tile is a local whose address the roads were given, so the engine is shut down while it
    // still exists.
    engine::Engine::Shutdown();
    VIror::TradeRoadPath::ResetShareCellRefForTests();
}
BENCHMARK(BM_RoadPathsEnableDisable)->Unit(benchmark::kMillisecond);

}  // namespace
