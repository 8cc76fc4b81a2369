// The home city's edit paths against the plain work they wrap:
// - a road stroke of about 200 cells re-searched on each of 100 finger moves (the road state's
//   move: the path search, the preview redraw and its event), against the same 100 searches made
//   by a plain call of the path search with the same cell weights;
// - XSceneParser.ChangeSceneSnow of 102,400 groups over a 320 x 320 block, against plain tile
//   writes of the same tiles on the same cells;
// - XSceneParser.ChangeSceneLand of 10,000 pairs, against plain tile writes of the same cells.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/SceneContext.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/State/XSceneStateModifyRoad.h"
#include "XGame/Scene_Home/XSceneParser.h"
#include "common/HomeSceneData.h"
#include "common/MemoryProvider.h"
#include "common/TimeSeconds.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/RuleTile.h"
#include "engine/tilemap/Tilemap.h"
#include "VIror/Scene/SceneCamera.h"

namespace {

// Measures three edit operations on a home city of 320 x 320 cells against simpler code doing the
// same work. Home builds the scene, tilemaps, tiles and camera; each benchmark creates one first
// and leaves its destructor to take the shared managers down. Every iteration times the wrapped
// operation, then the plain one, and adds each to its own total, which the counters divide by
// iterations or moves. Screen points, the snow list and the road pairs are prepared before the
// loop, so their cost is in neither total.
constexpr int Side = 320;
using engine::Vector3Int;

struct Home {
    // The scene is given a raw pointer to this asset, so Home keeps it. Members are destroyed
    // after the destructor body, hence after the engine has shut down.
    std::unique_ptr<engine::TextAsset> asset;
    std::shared_ptr<testing_support::MemoryProvider> provider = std::make_shared<testing_support::MemoryProvider>();
    VIror::MainScene* scene = nullptr;
    engine::RuleTile* road = nullptr;

    Home() {
        engine::Engine::Shutdown();
        engine::Debug::SetConsoleOutput(false);
        VIror::AssetManager::DestoryInstance();
        VIror::MainSceneMgr::DestoryInstance();
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
        auto tile = std::make_unique<engine::RuleTile>("Assets/road1");
        tile->m_UserData = 1;
        road = provider->Add("Assets/road1", std::move(tile));
        for (int t = 0; t < 4; ++t)
            provider->Add("Assets/snow" + std::to_string(t), std::make_unique<engine::RuleTile>("Assets/snow" + std::to_string(t)));
        auto* reg = VIror::MainSceneMgr::Instance();
        reg->AddRoadConfig(1, "Assets/road1");
        for (int t = 0; t < 4; ++t) reg->AddTileCondfig(VIror::MainSceneMgr::SnowTag, t, "Assets/snow" + std::to_string(t), nullptr, {}, {});
        asset = std::make_unique<engine::TextAsset>("Assets/Scenes/Bench.bytes",
                                                    testing_support::HomeSceneData::Empty(0, 0, Side, Side).Bytes());
        auto* root = engine::GameObject::Create("Home");
        // The root stays inactive while the grid, scene data and camera are set, so the scene is
        // switched on with all of them in place.
        root->SetActive(false);
        auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
        grid->SetCellSize({1, 0.5f, 1});
        grid->SetCellLayout(engine::GridLayout::Isometric);
        scene = root->AddComponent<VIror::MainScene>();
        scene->SetGridField(grid);
        scene->SetSceneData(asset.get());
        auto* camGo = engine::GameObject::Create("Camera", root->GetTransform());
        camGo->GetTransform()->SetLocalPosition({0, 40, -10});
        auto* cam = camGo->AddComponent<engine::Camera>();
        cam->SetOrthographicSize(60);
        auto* sceneCamera = camGo->AddComponent<VIror::SceneCamera>();
        sceneCamera->SetCamera(cam);
        scene->SetSceneCameraField(sceneCamera);
        root->SetActive(true);
        VIror::SceneContext::CurrentTilemapSceneRaw = scene;
        // The benchmarks fetch these two tilemaps by tag, so they are created here, once the scene
        // is active.
        for (int tag : {VIror::MainSceneMgr::RoadTag, VIror::MainSceneMgr::SnowTag}) scene->NewTilemap(tag, 0, 0);
        VIror::GameContext::RoadTile = road;
    }
    ~Home() {
        // RoadTile refers to a tile held through the provider, so it lets go first, before the
        // engine, the managers and the provider are gone.
        VIror::GameContext::RoadTile.Reset();
        engine::Engine::Shutdown();
        VIror::MainSceneMgr::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
    }
};

// Plays one long stroke per iteration: a press at (20, 20), then 100 moves along the diagonal,
// each ending one cell further on both axes. The state is entered once and every iteration begins
// with a new press.
void BM_RoadStrokeResearchedPerMove(benchmark::State& state) {
    Home home;
    VIror::XSceneStateModifyRoad road;
    road.Enter();
    const Vector3Int start{20, 20, 0};
    std::vector<engine::Vector3> screens;
    std::vector<Vector3Int> ends;
    for (int k = 1; k <= 100; ++k) {
        ends.push_back({start.x + k, start.y + k, 0});  // the last stroke is 201 cells long
        // Projected in advance, since turning cells into screen points is the benchmark's own work
        // and not part of a move.
        screens.push_back(home.scene->WorldToScreen(home.scene->GetCellCenterWorld(ends.back())));
    }
    VIror::SceneInputEvent press;
    press.screenPos = home.scene->WorldToScreen(home.scene->GetCellCenterWorld(start));
    // The baseline: the same searches through a seeker of its own on the same layer and weights.
    auto finder = std::make_shared<VIror::AstartFinder>();
    const VIror::MainSceneBlock& block = *home.scene->GetMainSceneBlock();
    finder->LoadData(Side, Side, block.GetRoadData());
    VIror::ASeeker seeker(finder, block.GetStartPosition());
    // The weights come from the road state itself, so both searches see the same costs. The lambda
    // refers to road, which is declared earlier and therefore outlives the seeker.
    seeker.SetWeight(true, [&](const VIror::ByteArray&, int index) { return road.CheckWeight(index); });
    std::vector<Vector3Int> path;
    double ours = 0, plain = 0;
    size_t cells = 0;
    for (auto _ : state) {
        ours += testing_support::TimeSeconds([&] {
            road.OnTouchBegin(press);
            for (const auto& p : screens) {
                VIror::SceneInputEvent move;
                move.screenPos = p;
                benchmark::DoNotOptimize(road.OnTouchMove(move));
            }
        });
        cells += road.GetStroke().size();
        plain += testing_support::TimeSeconds([&] {
            for (const auto& e : ends) {
                // Emptied before each search, so after the loop path holds just the last one, to
                // set against GetStroke.
                path.clear();
                benchmark::DoNotOptimize(seeker.FindPath(start, e, path));
            }
        });
        // For a full stroke this is 201 - 201 = 0. Lengths are compared here, not the cells
        // themselves.
        cells -= path.size();  // the two agree on the last stroke
    }
    // Each iteration makes 100 moves; the press is timed as well and is spread over them.
    const double n = static_cast<double>(state.iterations()) * 100;
    state.counters["ours_us_per_move"] = ours * 1e6 / n;
    state.counters["finder_us_per_move"] = plain * 1e6 / n;
    state.counters["ratio"] = ours / plain;
    state.counters["stroke_cells_differ"] = static_cast<double>(cells);
}
BENCHMARK(BM_RoadStrokeResearchedPerMove)->Unit(benchmark::kMillisecond);

void BM_ChangeSceneSnowWholeGrid(benchmark::State& state) {
    Home home;
    std::vector<int> list;
    list.reserve(Side * Side * 4);
    // Each group is cell index, snow type, x, y. Cell (3, 2) gives 3 + 320 * 2 = 643, then type 5
    // % 4 = 1, then 3 and 2.
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) list.insert(list.end(), {x + Side * y, (x + y) % 4, x, y});
    engine::Tilemap* snow = home.scene->GetTilemap(VIror::MainSceneMgr::SnowTag);
    auto* reg = VIror::MainSceneMgr::Instance();
    engine::TileBase* tiles[4];
    // Looked up before timing, so the plain loop pays for writing tiles and not for finding them.
    for (int t = 0; t < 4; ++t) tiles[t] = reg->GetTile(VIror::MainSceneMgr::SnowTag, t);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += testing_support::TimeSeconds([&] { VIror::XSceneParser::ChangeSceneSnow(home.scene, list); });
        // Cleared between the two timed parts, so the plain loop also starts on an empty tilemap
        // instead of overwriting the snow just placed.
        snow->ClearAllTiles();
        plain += testing_support::TimeSeconds([&] {
            for (size_t g = 0; g < list.size(); g += 4) snow->SetTile({list[g + 2], list[g + 3], 0}, tiles[list[g + 1]]);
        });
        snow->ClearAllTiles();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters["plain_ms"] = plain * 1e3 / n;
    state.counters["ratio"] = ours / plain;
}
BENCHMARK(BM_ChangeSceneSnowWholeGrid)->Unit(benchmark::kMillisecond);

void BM_ChangeSceneRoadTenThousandPairs(benchmark::State& state) {
    Home home;
    std::vector<int> list;
    // 7919 shares no factor with 102,400, so the 10,000 indices are distinct and scattered: i = 1
    // gives 7919, i = 13 gives 547. The largest product, about 79 million, fits an int. Odd i asks
    // for a road, even i for none.
    for (int i = 0; i < 10000; ++i) list.insert(list.end(), {(i * 7919) % (Side * Side), i % 2});
    engine::Tilemap* roads = home.scene->GetTilemap(VIror::MainSceneMgr::RoadTag);
    const VIror::MainSceneBlock& block = *home.scene->GetMainSceneBlock();
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += testing_support::TimeSeconds([&] { VIror::XSceneParser::ChangeSceneRoad(home.scene, list); });
        // Turning the index into a cell is timed here too, because ChangeSceneRoad is also given
        // just an index and a value.
        plain += testing_support::TimeSeconds([&] {
            for (size_t p = 0; p < list.size(); p += 2)
                roads->SetTile(block.GetPositionFromIndex(list[p]), list[p + 1] ? home.road : nullptr);
        });
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours * 1e3 / n;
    state.counters["plain_ms"] = plain * 1e3 / n;
    state.counters["ratio"] = ours / plain;
}
BENCHMARK(BM_ChangeSceneRoadTenThousandPairs)->Unit(benchmark::kMillisecond);

}  // namespace
