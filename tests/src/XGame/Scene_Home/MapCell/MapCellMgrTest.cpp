/*
 * Tests the manager that ties the scene's map cells to the warmth computer, mostly through a
 * complete home scene. A setter writes to a cell and to its record and raises the computer's
 * change flag. Update() steps while that flag is up, copies warmth back to the cells, and leaves
 * fog and snow changes in lists that the reader has to empty. Some calls take grid cells counted
 * from 0, others scene cells, which are offset by the start of the block. The tile registry and
 * several settings are static, so the fixture and the tests reset them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "../HomeSceneFixture.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/GameContext.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"
#include "XGame/Scene_Home/MapCell/MapCellLayout.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "common/AllocationCounter.h"
#include "common/MemoryProvider.h"
#include "engine/compute/ComputeShader.h"
#include "engine/core/LogCapture.h"
#include "engine/render/Texture2D.h"

namespace {

using VIror::MainSceneMgr;
using VIror::MapCellMgr;
constexpr int N = VIror::MapCellGrid::Count;

class MapCellMgrTest : public testing_support::HomeSceneTest {
protected:
    std::shared_ptr<testing_support::MemoryProvider> provider;

    void SetUp() override {
        HomeSceneTest::SetUp();
        // The registry is shared by the process. Dropping it here, and again after the scene is
        // gone, keeps tile resources of one test out of the next.
        MainSceneMgr::DestoryInstance();
        provider = homeAssets;
        // The index into a tile's list of floats at which its priority stands. One test below
        // changes it.
        VIror::GameContext::TileResFloatConfig_MovablePriority = 0;
    }
    void TearDown() override {
        HomeSceneTest::TearDown();
        MainSceneMgr::DestoryInstance();
    }
    MapCellMgr& Home(int sx, int sy, int w, int h) {
        MakeHome(testing_support::HomeSceneData::Empty(sx, sy, w, h));
        return *home->mcMgr;
    }
    // Steps until the warmth stops moving; answers the number of steps.
    static int Settle(MapCellMgr& m, int most = 5000) {
        int steps = 0;
        // The limit keeps a grid that never comes to rest from hanging the run. The caller has to
        // check that the answer is below it.
        while (m.GetComputer()->IsDataChange() && steps < most) {
            m.Update();
            ++steps;
        }
        return steps;
    }
};

TEST_F(MapCellMgrTest, CellLookupsCoverOnlyTheBlocksPartOfTheGrid) {
    // The block fills the whole grid here and starts at (-40, 12), so its x runs from -40 to 279.
    MapCellMgr& big = Home(-40, 12, 320, 320);
    ASSERT_TRUE(big.IsInitialised());
    auto corner = big.GetMapCell(-40 + 319, 12);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->x, 279);
    EXPECT_EQ(corner->y, 12);
    EXPECT_EQ(big.GetMapCell(-41, 12), nullptr);
    EXPECT_EQ(big.GetMapCell(-40, 12 + 320), nullptr);

    MapCellMgr& small = Home(5, 5, 100, 100);
    // Inside the 320-wide grid but past the block, which ends at x = 104. The lookup goes by the
    // block, not by the grid.
    EXPECT_EQ(small.GetMapCell(5 + 319, 5), nullptr);
    EXPECT_EQ(small.GetMapCell(4, 5), nullptr);
    EXPECT_NE(small.GetMapCell(104, 104), nullptr);
    EXPECT_EQ(small.GetMapCell(105, 104), nullptr);
    // Outside the block the setters do nothing.
    small.SetHeatPointState(100, 0, true, 30);
    // MapCellAt takes grid cells and reaches those outside the block too, which makes the
    // untouched cell visible. Column 100 is the first one past the block.
    EXPECT_FALSE(small.MapCellAt(100, 0)->bLockDegree);
    EXPECT_EQ(small.GetComputer()->Records()[100].elem, 0.0f);

    MapCellMgr& tiny = Home(0, 0, 2, 3);
    auto list = tiny.GetMapCellArray();
    ASSERT_EQ(list.size(), 6u);
    // The order is row by row with x running fastest, and only the block's cells are listed.
    const int expected[][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(list[i]->x, expected[i][0]);
        EXPECT_EQ(list[i]->y, expected[i][1]);
    }
}

TEST_F(MapCellMgrTest, HeatPointsAndFactorsReachTheRecords) {
    engine::LogCapture log;
    MapCellMgr& m = Home(10, 20, 50, 50);
    auto& rec = m.GetComputer()->Records();
    m.GetComputer()->SetDataChange(false);
    // Scene cell (13, 24) less the block start (10, 20) is grid cell (3, 4), so its record is 3 +
    // 320 * 4 = 1283.
    m.SetCellXYHeatPointState(13, 24, true, 12);
    EXPECT_TRUE(m.GetComputer()->IsDataChange());
    EXPECT_EQ(rec[3 + 320 * 4].elem, 12.0f);
    EXPECT_EQ(rec[3 + 320 * 4].bLock, 1);
    // This setter takes the grid cell directly. Switching a heat point off resets the cell to 0,
    // and the 7 passed along is not used.
    m.SetHeatPointState(3, 4, false, 7);
    EXPECT_EQ(m.MapCellAt(3, 4)->degree, 0.0f);
    EXPECT_FALSE(m.MapCellAt(3, 4)->bLockDegree);
    EXPECT_EQ(rec[3 + 320 * 4].bLock, 0);

    // A factor never overwrites warmth that spread into the record since the last copy-back.
    rec[1].elem = 3.5f;
    // The cell still holds degree 0 while its record has 3.5. Writing the whole cell to the record
    // would wipe out the warmth that arrived by spreading.
    m.SetTransmitFactor(1, 0, 0.25f);
    EXPECT_EQ(rec[1].elem, 3.5f);
    EXPECT_EQ(rec[1].factor, 0.25f);
    EXPECT_EQ(m.MapCellAt(1, 0)->factor, 0.25f);

    // Values that are not finite are refused, one error each, nothing changed.
    m.GetComputer()->SetDataChange(false);
    log.Clear();
    const float bad[] = {std::nanf(""), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (float v : bad) {
        m.SetHeatPointState(2, 2, true, v);
        m.SetTransmitFactor(2, 2, v);
    }
    // Three values through two setters. The index 2 + 640 below is the record of cell (2, 2).
    EXPECT_EQ(log.Count(engine::LogType::Error), 6u);
    EXPECT_FALSE(m.MapCellAt(2, 2)->bLockDegree);
    EXPECT_EQ(rec[2 + 640].factor, 1.0f);
    EXPECT_FALSE(m.GetComputer()->IsDataChange());

    // Fog line and safety: only through a cell of the block.
    m.UpdateMapCellFogRatio({0, 0, 0}, 3);
    // Cell (0, 0) lies outside a block that starts at (10, 20), so the call was ignored and the
    // starting line of 15 stands.
    EXPECT_EQ(m.GetComputer()->GetFogLine(), 15.0f);
    m.UpdateMapCellFogRatio({10, 20, 0}, 3);
    EXPECT_EQ(m.GetComputer()->GetFogLine(), 3.0f);
    m.UpdateMapCellSafety({10, 20, 0}, 90, 2, 5);
    EXPECT_EQ(VIror::MCSafety::baseVal, 90.0f);
    // These values are static and no fixture resets them, so they are put back by hand for the
    // tests that follow.
    VIror::MCSafety::baseVal = 100;
    VIror::MCSafety::degreeRatio = 3.75f;
    VIror::MCSafety::degreeReference = 4;
}

TEST_F(MapCellMgrTest, WarmthSpreadsSettlesAndTheCellsEndEqualToTheRecords) {
    MapCellMgr& m = Home(0, 0, 40, 40);
    m.UpdateMapCellFogRatio({0, 0, 0}, 2);
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 40; ++y) m.SetTransmitFactor(x, y, 0.5f);
    m.SetHeatPointState(20, 20, true, 30);
    m.Update();
    // The first step fogs the whole grid but the cells the heat point clears.
    const auto& fog = *m.GetFogData();
    ASSERT_EQ(fog.size() % 4, 0u);
    // After one step only the heat point itself is above the fog line. It was clear from the
    // start, so it is the one record without a change.
    EXPECT_EQ(fog.size() / 4, static_cast<size_t>(N) - 1);
    EXPECT_EQ(fog[1], 1);
    const int steps = Settle(m);
    EXPECT_LT(steps, 5000);
    // A lower bound as well, so that a grid which stops before the warmth has travelled doesn't
    // pass as settled.
    EXPECT_GT(steps, 10);
    // The last step's copy-back: no cell waits for the next 0.5 s.
    const auto& rec = m.GetComputer()->Records();
    for (int i = 0; i < N; ++i) ASSERT_EQ(m.Cells()[i]->degree, rec[i].elem) << i;
    EXPECT_EQ(m.MapCellAt(20, 20)->degree, 30.0f);
    // Warmer than the fog line of 2, which is why the neighbour's fog value below is 1, clear with
    // no change pending.
    EXPECT_GT(m.MapCellAt(21, 20)->degree, 2.0f);
    EXPECT_EQ(rec[21 + 320 * 20].bFog, 1);
    // A settled grid runs no step at all: a planted mark stays, the lists stay as left.
    m.GetFogData()->clear();
    // Any step would turn this mark into a settled one and list it, so the mark and the empty list
    // together show that none ran.
    m.GetComputer()->Records()[0].bFog = 2;
    for (int i = 0; i < 5; ++i) m.Update();
    EXPECT_EQ(m.GetComputer()->Records()[0].bFog, 2);
    EXPECT_TRUE(m.GetFogData()->empty());
    EXPECT_TRUE(m.GetSnowData()->empty());
}

TEST_F(MapCellMgrTest, ChangeListsCarryAbsoluteCells) {
    MapCellMgr& m = Home(-7, 3, 30, 30);
    m.Update();  // the whole grid fogs
    // Emptied by hand, as the scene does after drawing, so that the next check counts the second
    // step's changes alone.
    m.GetFogData()->clear();
    m.UpdateMapCellFogRatio({-7, 3, 0}, -1);  // everything clears
    auto& snow = *m.GetSnowEnumList();
    snow = {std::make_shared<std::vector<float>>(std::vector<float>{100, 0}),
            std::make_shared<std::vector<float>>(std::vector<float>{-5, 4})};
    // Warmth 0 is above a fog line of -1, so each cell clears. It also reaches the threshold -5,
    // which puts each cell in class 1 with tile 4.
    m.Update();
    const auto& fog = *m.GetFogData();
    ASSERT_EQ(fog.size(), 4u * N);
    // Record 321 is grid cell (1, 1), which becomes scene cell (-6, 4). The list covers all 102400
    // cells, not only the 30 by 30 block.
    EXPECT_EQ(std::vector<int>(fog.begin() + 4 * 321, fog.begin() + 4 * 322), (std::vector<int>{321, 0, -7 + 1, 3 + 1}));
    const auto& s = *m.GetSnowData();
    ASSERT_EQ(s.size(), 4u * N);
    EXPECT_EQ(std::vector<int>(s.end() - 4, s.end()), (std::vector<int>{N - 1, 4, -7 + 319, 3 + 319}));
}

TEST_F(MapCellMgrTest, FullSnowRefreshKeepsItsFogChangesForTheNextFrame) {
    MapCellMgr& m = Home(100, 200, 30, 30);
    std::vector<int> all;
    // The refresh runs a step of its own, and the marks that step makes are gone after the next
    // one. Its fog changes must therefore be held back until an Update can deliver them.
    m.UpdateMapCellSnowTilemap(all);  // the first step: the whole grid fogs
    ASSERT_EQ(all.size(), 4u * N);
    EXPECT_EQ(std::vector<int>(all.end() - 4, all.end()), (std::vector<int>{N - 1, 0, 100 + 319, 200 + 319}));
    m.GetComputer()->SetDataChange(false);
    m.Update();  // no step runs, the refresh's fog changes arrive
    ASSERT_EQ(m.GetFogData()->size(), 4u * N);
    EXPECT_EQ(std::vector<int>(m.GetFogData()->begin(), m.GetFogData()->begin() + 4), (std::vector<int>{0, 1, 100, 200}));
    m.GetFogData()->clear();
    m.Update();
    // Delivered once: a second Update must not hand out the held changes again.
    EXPECT_TRUE(m.GetFogData()->empty());
}

class MapCellTilesTest : public MapCellMgrTest {
protected:
    const int road = MainSceneMgr::RoadTag, wall = MainSceneMgr::WallTag, block = MainSceneMgr::BlockTag;
    void SetUp() override {
        MapCellMgrTest::SetUp();
        // Fetched after the base class has dropped the old registry, and filled before a scene is
        // made, because loading the block looks up these resources.
        auto* reg = MainSceneMgr::Instance();
        reg->AddTileCondfig(road, 1, "Assets/road1", nullptr, {5}, {});
        reg->AddTileCondfig(road, 2, "Assets/road2", nullptr, {}, {});  // no priority: 0
        reg->AddTileCondfig(wall, 1, "Assets/wall1", nullptr, {5}, {});
        reg->AddTileCondfig(wall, 2, "Assets/wall2", nullptr, {1}, {});
        reg->AddTileCondfig(block, 3, "Assets/block3", nullptr, {4}, {});
    }
    // Takes a scene cell and dereferences the answer unchecked, so use it only for cells inside
    // the block.
    VIror::MapCell& Cell(int x, int y) { return *home->mcMgr->GetMapCell(x, y); }
    std::shared_ptr<MainSceneMgr::TileRes> Res(int tag, int type) { return MainSceneMgr::Instance()->GetTileRes(tag, type); }
};

TEST_F(MapCellTilesTest, TagsAndMovableResourceFollowTheLayers) {
    auto data = testing_support::HomeSceneData::Empty(0, 0, 8, 8);
    data.road[data.Index(1, 1)] = 1;
    data.wall[data.Index(1, 1)] = 1;
    data.block[data.Index(1, 1)] = 3;
    data.road[data.Index(2, 2)] = 7;  // no resource registered
    MakeHome(data);
    // Road then wall, both priority 5: the later one wins; the block's 4 does not replace it.
    EXPECT_EQ(Cell(1, 1).MovableTileRes, Res(wall, 1));
    // Each layer owns one bit of the tag, and the cell carries the bits of all layers that have a
    // resource there.
    EXPECT_EQ(Cell(1, 1).TilemapTag, road | wall | block);
    EXPECT_EQ(Cell(2, 2).TilemapTag, 0);
    EXPECT_EQ(Cell(2, 2).MovableTileRes, nullptr);

    // Erasing the wall rebuilds from what stays: the road.
    Set(Block()->GetWallData(), 1, 1, 0);
    // The layer is changed before the call because the cell is rebuilt from the block's data. The
    // other way round, the rebuild would find the wall still standing.
    home->UpdateMapCellBoundsTileRes(wall, engine::BoundsInt({1, 1, 0}, {1, 1, 1}), 0);
    EXPECT_EQ(Cell(1, 1).MovableTileRes, Res(road, 1));
    EXPECT_EQ(Cell(1, 1).TilemapTag, road | block);

    // One road type for another: the old one's resource does not stay (road 2 has priority 0,
    // below the block's 4).
    Set(Block()->GetRoadData(), 1, 1, 2);
    home->mcMgr->UpdateMapCellTileRes(road, {1, 1, 0}, 2);
    // Road 2 brings 0 against the block's 4. Merely comparing the new road with the stored winner
    // would have left road 1, with its 5, in place.
    EXPECT_EQ(Cell(1, 1).MovableTileRes, Res(block, 3));
    Set(Block()->GetRoadData(), 1, 1, 1);
    home->mcMgr->UpdateMapCellTileRes(road, {1, 1, 0}, 1);
    EXPECT_EQ(Cell(1, 1).MovableTileRes, Res(road, 1));

    // A wall of lower priority added later does not win.
    Set(Block()->GetWallData(), 1, 1, 2);
    home->mcMgr->UpdateMapCellTileRes(wall, {1, 1, 0}, 2);
    // Wall 2 has priority 1 against the road's 5. Losing the contest doesn't remove it from the
    // tag, as the next check shows.
    EXPECT_EQ(Cell(1, 1).MovableTileRes, Res(road, 1));
    EXPECT_EQ(Cell(1, 1).TilemapTag, road | wall | block);

    // Outside the block nothing happens.
    home->mcMgr->UpdateMapCellTileRes(road, {8, 0, 0}, 1);
    // Grid cell (8, 0) exists, but the block is only 8 wide, so its last column is 7.
    EXPECT_EQ(home->mcMgr->MapCellAt(8, 0)->TilemapTag, 0);

    // The layer's resource at a cell, for the edit code.
    EXPECT_EQ(home->GetMapCellTileMapRes(road, {1, 1, 0}), Res(road, 1));
    EXPECT_EQ(home->GetMapCellTileMapRes(road, {3, 3, 0}), nullptr);  // type 0 not registered
    // The cell at (3, 3) is empty, which is type 0. Once that type is registered, the same lookup
    // finds a resource.
    MainSceneMgr::Instance()->AddTileCondfig(road, 0, "Assets/road0", nullptr, {}, {});
    EXPECT_EQ(home->GetMapCellTileMapRes(road, {3, 3, 0}), Res(road, 0));
    EXPECT_EQ(home->GetMapCellTileMapRes(road, {9, 3, 0}), nullptr);           // no map cell
    EXPECT_EQ(home->GetMapCellTileMapRes(MainSceneMgr::FogTag, {1, 1, 0}), nullptr);  // no layer
}

TEST_F(MapCellTilesTest, PriorityIndexPastTheConfigCountsAsZero) {
    // The registered lists hold one number or none, so index 3 is past the end of each and must
    // not be read. The next test's SetUp puts the index back to 0.
    VIror::GameContext::TileResFloatConfig_MovablePriority = 3;
    auto data = testing_support::HomeSceneData::Empty(0, 0, 4, 4);
    data.road[data.Index(0, 0)] = 1;
    data.block[data.Index(0, 0)] = 3;
    MakeHome(data);
    // Both count 0: the later one (block) wins.
    EXPECT_EQ(Cell(0, 0).MovableTileRes, Res(block, 3));
}

TEST_F(MapCellMgrTest, DestroyingTheSceneClearsTheGrid) {
    Home(0, 0, 10, 10);
    // A second owner keeps the manager alive after the scene is destroyed, so that its cleared
    // state can be examined.
    std::shared_ptr<MapCellMgr> m = home->mcMgr;
    engine::Object::DestroyImmediate(home->GetGameObject());
    EXPECT_FALSE(m->IsInitialised());
    EXPECT_EQ(m->GetComputer(), nullptr);
    m->Update();  // nothing to step
    EXPECT_EQ(m->GetMapCell(0, 0), nullptr);
}

TEST_F(MapCellMgrTest, AMissingShaderLeavesStepsOffAndTheCpuCopyWorking) {
    engine::LogCapture log;
    // Emptied before the scene is made, because the shader is loaded while the grid is set up.
    provider->assets.clear();
    MapCellMgr& bare = Home(0, 0, 10, 10);
    EXPECT_TRUE(log.Contains("Failed to load compute shader at path: Assets/Art/Shader/MapCellComputer.compute"));
    bare.SetHeatPointState(1, 1, true, 9);
    for (int i = 0; i < 3; ++i) bare.Update();
    EXPECT_EQ(bare.GetComputer()->Records()[1 + 320].elem, 9.0f);
    EXPECT_TRUE(bare.GetFogData()->empty());
    std::vector<int> all;
    bare.UpdateMapCellSnowTilemap(all);
    // Still one entry for each cell: the full list comes from the records held on the CPU and
    // doesn't need a step.
    EXPECT_EQ(all.size(), 4u * N);
}

TEST_F(MapCellMgrTest, ASceneWithoutDataHasNoGrid) {
    home = MakeScene<VIror::MainScene>("Bare", true, nullptr);
    // The manager exists even without scene data, only uninitialised. Callers need no null check
    // on it, but each of its answers may be null.
    ASSERT_NE(home->mcMgr, nullptr);
    EXPECT_FALSE(home->mcMgr->IsInitialised());
    Frames(2);
    EXPECT_EQ(home->mcMgr->GetMapCell(0, 0), nullptr);
    // With no grid there is nothing to refresh, and the call has to return without touching the
    // missing computer.
    home->UpdateSnowTilemap();
    EXPECT_EQ(home->GetMapCellTileMapRes(MainSceneMgr::RoadTag, {0, 0, 0}), nullptr);
}

TEST_F(MapCellMgrTest, TheHomeScenesFrameStepRunsTheMapCells) {
    MapCellMgr& m = Home(0, 0, 20, 20);
    EXPECT_TRUE(m.GetComputer()->IsDataChange());
    Frames(1);
    // The test never calls Update itself, so a lowered flag means that the scene's own frame did.
    EXPECT_FALSE(m.GetComputer()->IsDataChange());  // nothing warm: one step and done
    // The step's fog changes (one per cell) were drawn by the scene's frame step, which empties
    // the list afterwards.
    EXPECT_TRUE(m.GetFogData()->empty());
}

TEST_F(MapCellMgrTest, DebugTextureNeedsAWritableTextureOfTheGridsSize) {
    MapCellMgr& m = Home(0, 0, 20, 20);
    engine::LogCapture log;
    m.SetHeatPointState(0, 0, true, 2.5f);
    m.SetHeatPointState(1, 0, true, -10);
    // 100 wide where the grid needs 320. It is painted twice to show that the refusal is logged
    // once and not on every frame.
    engine::Texture2D small(100, 320);
    m.SetLoaderTexture(&small, &small);
    m.PaintDebugTexture();
    m.PaintDebugTexture();
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    engine::Texture2D tex(320, 320);
    m.SetLoaderTexture(&tex, &tex);
    m.PaintDebugTexture();
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    const engine::Color warm = tex.GetPixel(0, 0), cold = tex.GetPixel(1, 0), zero = tex.GetPixel(2, 0);
    // Warmth goes to red and cold to blue: 2.5 gives half red, and -10 already gives full blue.
    EXPECT_NEAR(warm.r, 0.5f, 1.0f / 255);  // 8 bits a channel
    EXPECT_EQ(warm.b, 0.0f);
    EXPECT_EQ(cold.r, 0.0f);
    EXPECT_EQ(cold.b, 1.0f);
    // No channel can be negative, so a sum of 0 means that both are 0.
    EXPECT_EQ(zero.r + zero.b, 0.0f);
    EXPECT_EQ(zero.a, 1.0f);
}

TEST_F(MapCellMgrTest, SteadyFramesWithWarmthMovingAllocateNothing) {
    MapCellMgr& m = Home(0, 0, 320, 320);
    // Twenty sources scattered over the grid, from (0, 0) and (15, 37) on to (285, 63), keep many
    // cells changing in each frame.
    for (int i = 0; i < 20; ++i) m.SetHeatPointState(i * 15, (i * 37) % 320, true, 40);
    for (int i = 0; i < 3; ++i) m.Update();  // the first steps: the lists reach their size
    // The counter covers this thread alone, so allocations made on worker threads would not show
    // here.
    const long before = testing_support::AllocationsOnThisThread();
    for (int i = 0; i < 10; ++i) m.Update();
    EXPECT_EQ(testing_support::AllocationsOnThisThread() - before, 0);
    // Had the grid settled, the ten frames would have run no step and the zero above would prove
    // nothing.
    EXPECT_TRUE(m.GetComputer()->IsDataChange());
}

}  // namespace
