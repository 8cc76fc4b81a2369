// The land, road and wall edit states: strokes along grid paths that avoid forbidden cells,
// erase toggles, the changed lists and their commit and drop, and scenes without layers.
#include <gmock/gmock.h>

#include "HomeEditFixture.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneEvent.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "XGame/Scene_Home/State/XSceneStateModifyLand.h"
#include "XGame/Scene_Home/State/XSceneStateModifyRoad.h"
#include "XGame/Scene_Home/State/XSceneStateModifyWall.h"
#include "XGame/Scene_Home/XSceneParser.h"
#include "engine/core/LogCapture.h"

using engine::Vector3, engine::Vector3Int;
using VIror::GameContext, VIror::MainSceneMgr, VIror::SceneInputEvent, VIror::XSceneParser;

class ModifyStates : public testing_support::HomeEditTest {
public:
    int previews = 0, ends = 0;
    std::unique_ptr<engine::RuleTile> preview = std::make_unique<engine::RuleTile>("preview");
    std::unique_ptr<engine::RuleTile> erase = std::make_unique<engine::RuleTile>("erase");
    void SetUp() override {
        HomeEditTest::SetUp();
        MakeEditHome();
        ASSERT_NE(Block(), nullptr);
        GameContext::RoadTile = road1;
        GameContext::PreviewRoadTile = preview.get();
        GameContext::PreviewRoadTile_Destory = erase.get();
        VIror::SceneContext::EventManager.AddEventListener(
            VIror::SceneEvent::ModifyPreViewOnChange, VIror::EventCallback1([this](VIror::EventContext*) { ++previews; }));
        VIror::SceneContext::EventManager.AddEventListener(
            VIror::SceneEvent::ModifyTouchEnd, VIror::EventCallback1([this](VIror::EventContext*) { ++ends; }));
    }
    void TearDown() override {
        GameContext::RoadTile.Reset();
        GameContext::PreviewRoadTile.Reset();
        GameContext::PreviewRoadTile_Destory.Reset();
        GameContext::LandTile.Reset();
        HomeEditTest::TearDown();
    }
    SceneInputEvent At(Vector3Int cell) const {
        SceneInputEvent e;
        e.screenPos = home->WorldToScreen(home->GetCellCenterWorld(cell));
        return e;
    }
    // Press at a, moves through each of via, release.
    template <class State>
    void Stroke(State& s, Vector3Int a, std::vector<Vector3Int> via) {
        auto e = At(a);
        s.OnTouchBegin(e);
        for (auto c : via) {
            auto m = At(c);
            EXPECT_TRUE(s.OnTouchMove(m));
        }
        auto r = At(via.empty() ? a : via.back());
        s.OnTouchEnd(r);
    }
    engine::Tilemap* Preview() const { return home->GetTilemap(MainSceneMgr::PreviewTag); }
};

TEST_F(ModifyStates, RoadStrokeFollowsAGridPathAroundForbiddenCellsAndCommits) {
    // A wall across x = 5 for y 0..8 forbids road there through the map cells' tags.
    std::vector<int> wall;
    for (int y = 0; y <= 8; ++y) wall.insert(wall.end(), {Index(5, y), 1});
    XSceneParser::ChangeSceneWall(home, wall);

    VIror::XSceneStateModifyRoad road;
    road.Enter();
    auto press = At({3, 2, 0});
    road.OnTouchBegin(press);
    auto move = At({7, 2, 0});
    road.OnTouchMove(move);
    EXPECT_EQ(previews, 1);
    const auto stroke = road.GetStroke();
    ASSERT_FALSE(stroke.empty());
    EXPECT_EQ(stroke.front(), (Vector3Int{3, 2, 0}));
    EXPECT_EQ(stroke.back(), (Vector3Int{7, 2, 0}));
    for (size_t i = 0; i < stroke.size(); ++i) {
        EXPECT_FALSE(stroke[i].x == 5 && stroke[i].y <= 8) << "through the wall at " << stroke[i].y;
        if (i) {
            EXPECT_EQ(std::abs(stroke[i].x - stroke[i - 1].x) + std::abs(stroke[i].y - stroke[i - 1].y), 1);
        }
        EXPECT_EQ(Preview()->GetTile(stroke[i]), preview.get());
    }
    road.OnTouchMove(move);  // same cell: nothing redrawn
    EXPECT_EQ(previews, 1);
    auto preList = road.GetRoadPreViewList();
    ASSERT_TRUE(preList);
    EXPECT_EQ(preList->size(), stroke.size());
    road.OnTouchEnd(move);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(Preview()->GetTile(stroke[0]), nullptr);
    EXPECT_EQ(Map(MainSceneMgr::RoadTag)->GetTile(stroke[0]), road1);
    EXPECT_EQ((*Block()->GetRoadData())[static_cast<size_t>(Index(3, 2))], 0);  // live layer untouched

    auto changed = road.GetChangedIndexList();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->size(), 2 * stroke.size());
    XSceneParser::ChangeSceneRoad(home, *changed);
    road.ClearDirtyTileList();
    EXPECT_TRUE(road.GetChangedIndexList()->empty());
    EXPECT_EQ((*Block()->GetRoadData())[static_cast<size_t>(Index(3, 2))], 1);

    // The same stroke again holds the brush everywhere: erase preview, then cleared at release.
    road.OnTouchBegin(press);
    road.OnTouchMove(move);
    EXPECT_EQ(Preview()->GetTile(stroke[1]), erase.get());
    road.OnTouchEnd(move);
    EXPECT_EQ(Map(MainSceneMgr::RoadTag)->GetTile(stroke[1]), nullptr);
    road.Leave();
    EXPECT_FALSE(road.GetChangedIndexList());
}

TEST_F(ModifyStates, CellsDrawnAndErasedInOneEditAreNotListedAndPressesStartAfresh) {
    VIror::XSceneStateModifyRoad road;
    road.Enter();
    Stroke(road, {2, 2, 0}, {{2, 2, 0}});  // one-cell stroke
    EXPECT_EQ(*road.GetChangedIndexList(), (std::vector<int>{Index(2, 2), 1}));
    // The next press lands on the last stroke's last cell: still drawn (erasing it).
    Stroke(road, {2, 2, 0}, {{2, 2, 0}});
    EXPECT_TRUE(road.GetChangedIndexList()->empty());
    EXPECT_EQ(ends, 2);
    // A tap without a move draws nothing and posts nothing.
    auto tap = At({4, 4, 0});
    road.OnTouchBegin(tap);
    road.OnTouchEnd(tap);
    EXPECT_EQ(ends, 2);
    // Off the block: never a stroke cell.
    Stroke(road, {-3, 2, 0}, {{-2, 2, 0}, {0, 2, 0}});
    EXPECT_TRUE(road.GetChangedIndexList()->empty());
}

TEST_F(ModifyStates, MissingBrushLogsOnEveryMoveAndDrawsNothing) {
    GameContext::RoadTile.Reset();
    VIror::XSceneStateModifyWall wall;
    VIror::XSceneStateModifyRoad road;
    road.Enter();
    engine::LogCapture log;
    auto e = At({2, 2, 0});
    road.OnTouchBegin(e);
    EXPECT_TRUE(road.OnTouchMove(e));
    EXPECT_TRUE(road.OnTouchMove(e));
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    EXPECT_TRUE(log.Contains("OnTouchMove SceneContext.RoadTile == null"));
    wall.Enter();
    wall.OnTouchBegin(e);
    wall.OnTouchMove(e);
    EXPECT_TRUE(log.Contains("OnTouchMove SceneContext.WallTile == null"));
    VIror::SceneContext::CameraForceMove = true;
    EXPECT_FALSE(road.OnTouchMove(e));
    VIror::SceneContext::CameraForceMove = false;
}

TEST_F(ModifyStates, LandPaintsAtReleaseIntoItsCopyAndListsOnlyRealChanges) {
    GameContext::LandTile = road1;  // no terrain tile: paints river (2)
    (*Block()->GetTerrainData())[static_cast<size_t>(Index(3, 3))] = 2;
    VIror::XSceneStateModifyLand land;
    land.Enter();
    engine::LogCapture log;
    Stroke(land, {1, 1, 0}, {{1, 1, 0}, {2, 1, 0}, {1, 1, 0}, {3, 3, 0}});
    // This scene has no terrain painter: the release paints nothing (one error) but still writes
    // the stroke into the copy.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("no terrain painter"));
    EXPECT_EQ(*land.GetChangedIndexList(), (std::vector<int>{Index(1, 1), 2, Index(2, 1), 2}));
    EXPECT_EQ((*Block()->GetTerrainData())[static_cast<size_t>(Index(1, 1))], 0);  // live untouched
    // A tap paints nothing; a new press on the last cell still takes it.
    auto tap = At({5, 5, 0});
    land.OnTouchBegin(tap);
    land.OnTouchEnd(tap);
    Stroke(land, {3, 3, 0}, {{3, 3, 0}, {4, 3, 0}});
    EXPECT_EQ(land.GetChangedIndexList()->size(), 6u);
    land.Leave();
    EXPECT_FALSE(land.GetChangedIndexList());
}

class ModifyStatesNoLayers : public testing_support::HomeEditTest {};

TEST_F(ModifyStatesNoLayers, StartWithEmptyCopiesAndChangedLists) {
    MakeEditHome(false);
    GameContext::RoadTile = road1;
    VIror::XSceneStateModifyRoad road;
    road.Enter();
    SceneInputEvent e;
    e.screenPos = home->WorldToScreen(home->GetCellCenterWorld({2, 2, 0}));
    road.OnTouchBegin(e);
    road.OnTouchMove(e);
    road.OnTouchEnd(e);
    ASSERT_TRUE(road.GetChangedIndexList());
    EXPECT_TRUE(road.GetChangedIndexList()->empty());
    GameContext::RoadTile.Reset();
}
