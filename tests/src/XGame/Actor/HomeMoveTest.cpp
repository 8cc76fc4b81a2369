// The movement policies on the home city, where cells have map cells with movable tiles, safety
// and roads.
#include <gmock/gmock.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>

#include "VIror/Base/Scheduler.h"
#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/GameContext.h"
#include "XGame/Actor/ActorMoveComp.h"
#include "XGame/Actor/NpcMoveWeightASeekerWarpper.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "src/XGame/Scene_Home/HomeSceneFixture.h"

using engine::EaseType;
using engine::Vector3;
using engine::Vector3Int;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

class HomeMove : public testing_support::HomeSceneTest {
protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        VIror::Scheduler::DestoryInstance();
        auto data = testing_support::HomeSceneData::Empty(0, 0, 12, 8);
        for (int x = 0; x < 12; ++x) data.road[data.Index(x, 2)] = 1;
        MakeHome(data);
        ASSERT_TRUE(home->GetMCMgr()->IsInitialised());
        // Safety = 100 - |degree|, so a cell's degree sets its safety directly.
        saved = {VIror::MCSafety::baseVal, VIror::MCSafety::degreeRatio, VIror::MCSafety::degreeReference};
        VIror::MCSafety::baseVal = 100;
        VIror::MCSafety::degreeRatio = 1;
        VIror::MCSafety::degreeReference = 0;
    }
    void TearDown() override {
        VIror::MCSafety::baseVal = saved[0];
        VIror::MCSafety::degreeRatio = saved[1];
        VIror::MCSafety::degreeReference = saved[2];
        HomeSceneTest::TearDown();
        VIror::Scheduler::DestoryInstance();
    }
    // The tests write the record's fields directly, past the manager: each access notes an edit, so
    // the policies' cached weights look at the cells again.
    VIror::MapCell& Cell(int x, int y) {
        VIror::MapCellEdits::NoteAll();
        return *home->GetMCMgr()->GetMapCell(x, y);
    }
    // A movable tile with the given float list (priority, speed ratio, move weight).
    void Tile(int x, int y, std::vector<float> fConfig) {
        auto res = std::make_shared<VIror::MainSceneMgr::TileRes>();
        res->fConfig = std::move(fConfig);
        Cell(x, y).MovableTileRes = res;
    }
    // An actor at speed 2 (road speed 1.5) set off from cell (0, 6) to (11, 6); null when the
    // move was refused.
    VIror::ActorMoveComp* WalkAlongRowSix() {
        auto* go = engine::GameObject::Create("actor", home->GetGrid()->GetTransform());
        go->GetTransform()->SetLocalPosition(C(0, 6));
        auto* m = go->AddComponent<VIror::ActorMoveComp>();
        m->SetCurrentScene(home);
        m->SetSeekerWarpper(std::make_shared<VIror::NormalASeekerWarpper>(home));
        m->SetSpeed(2);
        m->SetOnRoadSpeed(1.5f);
        return m->MoveTo(C(11, 6), false) ? m : nullptr;
    }
    int Index(int x, int y) const { return Block()->GetIndexFromPosition({x, y, 0}); }
    Vector3 C(int x, int y) const { return home->CellToLocalCenter({x, y, 0}); }
    std::array<float, 3> saved{};
};

TEST_F(HomeMove, TheMovableTileSetsTheCellsWeight) {
    VIror::NormalASeekerWarpper w(home);
    const VIror::ByteArray& layer = Block()->GetBlockData();
    struct Case {
        std::vector<float> fConfig;
        int weight;
    };
    const Case cases[] = {{{0, 1, 2.9f}, 2}, {{0, 1, 0}, 0}, {{0, 1, -3.5f}, -3}, {{0, 1, kInf}, INT_MIN},
                          {{0, 1, std::nanf("")}, INT_MIN}, {{0, 1, 3e9f}, INT_MAX}, {{0, 1}, 1}, {{}, 1}};
    for (const Case& c : cases) {
        Tile(3, 3, c.fConfig);
        EXPECT_EQ(w.CheckWeight(layer, Index(3, 3)), c.weight) << c.weight;
        EXPECT_EQ(w.IsBlock({3, 3, 0}), c.weight < 0);
    }
    EXPECT_EQ(w.CheckWeight(layer, Index(4, 3)), 1);  // no movable tile
}

TEST_F(HomeMove, SafetyWeightsApplyByRangeAndCombineWithTheTile) {
    VIror::NpcMoveWeightASeekerWarpper w(home);
    const VIror::ByteArray& layer = Block()->GetBlockData();
    auto table = std::make_shared<std::vector<Vector3>>(std::vector<Vector3>{{0, 50, 5}, {50, 100, -7}});
    w.SetWeightList(table);
    struct Case {
        float safety;
        float tile;
        int weight;
    };
    const Case cases[] = {
        {50, 3, 5},    // exactly `high` of the first entry
        {0, 3, 3},     // exactly its `low`: no entry holds it, safety weight 0
        {80, 3, -7},   // a negative safety weight blocks any tile
        {20, -2, -2},  // a blocked tile stays blocked
        {20, 20, 20},
    };
    for (const Case& c : cases) {
        Tile(5, 5, {0, 1, c.tile});
        Cell(5, 5).degree = 100 - c.safety;
        EXPECT_EQ(w.CheckWeight(layer, Index(5, 5)), c.weight) << c.safety << " " << c.tile;
    }
    Cell(6, 5).degree = 20;  // safety 80, but no movable tile
    EXPECT_EQ(w.CheckWeight(layer, Index(6, 5)), 1);
    (*table)[1].z = kInf;  // edited in place: the next weight reads it
    Tile(5, 5, {0, 1, 3});
    Cell(5, 5).degree = 20;
    EXPECT_EQ(w.CheckWeight(layer, Index(5, 5)), INT_MIN);
    w.SetWeightList(nullptr);
    EXPECT_EQ(w.CheckWeight(layer, Index(5, 5)), 3);
}

TEST_F(HomeMove, TheEstimateCountsTheWholePathAlsoThroughBlockedCells) {
    VIror::NpcMoveWeightASeekerWarpper w(home);
    // A wall of blocked tiles across column 4 but for (4, 6), itself blocked: no free way.
    for (int y = 0; y < 8; ++y) Tile(4, y, {0, 1, kInf});
    const float t = w.CalAppointPathDuration(C(1, 6), C(8, 6), 1, 1, 1, 0, -1, EaseType::Linear);
    EXPECT_NEAR(t, Vector3::Distance(C(1, 6), C(8, 6)), 1e-4f);  // straight along row 6
    EXPECT_TRUE(w.GetSeeker()->GetCheckBlock());
    // Road row 2 at road speed 2: the segments that start on the road take half the time.
    const float road = w.CalAppointPathDuration(C(5, 2), C(10, 2), 1, 2, 1, 0, -1, EaseType::Linear);
    EXPECT_NEAR(road, Vector3::Distance(C(5, 2), C(10, 2)) / 2, 1e-4f);
}

TEST_F(HomeMove, TheTileUnderTheActorScalesItsSpeed) {
    struct Case {
        std::vector<float> fConfig;
        float unitsPerSecond;
    };
    const Case cases[] = {{{0, 0.5f, 0}, 1.5f}, {{0, 0, 0}, 3}, {{0, -1, 0}, 3}, {{0}, 3}};
    for (const Case& c : cases) {
        for (int x = 0; x < 12; ++x) Tile(x, 6, c.fConfig);
        VIror::ActorMoveComp* m = WalkAlongRowSix();
        ASSERT_NE(m, nullptr);
        Frames(30);
        EXPECT_NEAR(m->GetPathSegList().GetDistance(), c.unitsPerSecond * 0.5f, 1e-3f) << c.unitsPerSecond;
        engine::Object::DestroyImmediate(m->GetGameObject());
    }
}

// The speed ratio is read from the resource underfoot at every step: a new float list or a new
// ratio index reaches a walking actor without anything noting an edit.
TEST_F(HomeMove, AWalkingActorSeesItsTilesRatioChange) {
    auto res = std::make_shared<VIror::MainSceneMgr::TileRes>();
    res->fConfig = {0, 0.5f, 0.25f};
    for (int x = 0; x < 12; ++x) Cell(x, 6).MovableTileRes = res;
    const int savedIndex = VIror::GameContext::TileResFloatConfig_MoveSpeedRadio;
    VIror::ActorMoveComp* m = WalkAlongRowSix();
    ASSERT_NE(m, nullptr);
    Frames(30);  // 3 units a second at ratio 1, for half a second
    EXPECT_NEAR(m->GetPathSegList().GetDistance(), 0.75f, 1e-3f);
    VIror::GameContext::TileResFloatConfig_MoveSpeedRadio = 2;
    Frames(30);
    EXPECT_NEAR(m->GetPathSegList().GetDistance(), 0.75f + 0.375f, 1e-3f);
    VIror::GameContext::TileResFloatConfig_MoveSpeedRadio = savedIndex;
    res->fConfig = {0, 1, 0};
    Frames(30);
    EXPECT_NEAR(m->GetPathSegList().GetDistance(), 0.75f + 0.375f + 1.5f, 1e-3f);
    engine::Object::DestroyImmediate(m->GetGameObject());
}

}  // namespace
