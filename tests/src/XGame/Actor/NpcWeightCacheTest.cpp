// The NPC policy's flat weight array against the per-cell rule it stands for: after every kind of
// edit that can change a weight, every cell of the block answers the same both ways, and searches
// through the policy find the paths the per-cell rule gives.
#include <gmock/gmock.h>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "VIror/Core/AStart/ASeeker.h"
#include "XGame/Actor/NpcMoveWeightASeekerWarpper.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "VIror/Core/GameContext.h"
#include "engine/base/SharedDataEpoch.h"
#include "engine/assets/TextAsset.h"
#include "engine/lua/LuaEnv.h"
#include "src/XGame/Scene_Home/HomeSceneFixture.h"

using engine::Vector3;
using engine::Vector3Int;
using VIror::MainSceneMgr;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr int Width = 324, Height = 4;  // four columns past the 320 map-cell columns

struct Policy : VIror::NpcMoveWeightASeekerWarpper {
    using NpcMoveWeightASeekerWarpper::NpcMoveWeightASeekerWarpper;
    using NpcMoveWeightASeekerWarpper::CellWeight;
};

class NpcWeightCache : public testing_support::HomeSceneTest {
protected:
    void SetUp() override {
        HomeSceneTest::SetUp();
        MainSceneMgr::DestoryInstance();
        saved = {VIror::MCSafety::baseVal, VIror::MCSafety::degreeRatio, VIror::MCSafety::degreeReference};
        savedMoveWeigh = VIror::GameContext::TileResFloatConfig_MoveWeigh;
        auto* reg = MainSceneMgr::Instance();
        // (priority, speed ratio, move weight): a plain weight, a list too short for the weight, a
        // NaN weight, an infinite one.
        reg->AddTileCondfig(Road, 1, "Assets/road1", nullptr, {1, 1, 2.9f}, {});
        reg->AddTileCondfig(Road, 2, "Assets/road2", nullptr, {1, 1}, {});
        reg->AddTileCondfig(Road, 3, "Assets/road3", nullptr, {1, 1, kNaN}, {});
        reg->AddTileCondfig(Road, 4, "Assets/road4", nullptr, {1, 1, kInf}, {});
        auto data = testing_support::HomeSceneData::Empty(0, 0, Width, Height);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) data.road[data.Index(x, y)] = static_cast<uint8_t>((x * 3 + y) % 5);
        MakeHome(data);
    }
    void TearDown() override {
        VIror::MCSafety::baseVal = saved[0];
        VIror::MCSafety::degreeRatio = saved[1];
        VIror::MCSafety::degreeReference = saved[2];
        VIror::GameContext::TileResFloatConfig_MoveWeigh = savedMoveWeigh;
        HomeSceneTest::TearDown();
        MainSceneMgr::DestoryInstance();
    }
    VIror::MapCellMgr& Cells() const { return *home->GetMCMgr(); }
    int Index(int x, int y) const { return x + y * Width; }

    // Every index of the block, and a few outside it, answers the per-cell rule's weight.
    static void ExpectAgree(Policy& w, const char* after) {
        const VIror::ByteArray& layer = w.GetSceneBlock()->GetBlockData();
        const Vector3Int size = w.GetSceneBlock()->GetSize();
        int differ = 0, first = -1;
        for (int i = -2; i < size.x * size.y + 2; ++i)
            if (w.CheckWeight(layer, i) != w.CellWeight(i) && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0) << "after " << after << ", first at index " << first;
    }
    // A search through the policy and one weighed by the per-cell rule find the same cells.
    static void ExpectSamePath(Policy& w, Vector3Int from, Vector3Int to, const char* after) {
        VIror::ASeeker plain(w.GetSeeker()->GetFinder(), w.GetSceneBlock()->GetStartPosition());
        plain.SetWeight(true, [&w](const VIror::ByteArray&, int i) { return w.CellWeight(i); });
        w.GetSeeker()->SetCheckBlock(false);
        plain.SetCheckBlock(false);
        std::vector<Vector3Int> ours, theirs;
        EXPECT_EQ(w.GetSeeker()->FindPath(from, to, ours), plain.FindPath(from, to, theirs)) << after;
        EXPECT_EQ(ours, theirs) << after;
        w.GetSeeker()->SetCheckBlock(true);
    }

    const int Road = MainSceneMgr::RoadTag;
    std::unique_ptr<engine::TextAsset> otherScene;
    std::array<float, 3> saved{};
    int savedMoveWeigh = 0;
};

TEST_F(NpcWeightCache, TheFlatWeightsFollowEveryEdit) {
    Policy w(home);
    // Default coefficients: a cell at warmth 0 has safety 85 (the middle entry); a heat point of 30
    // brings its cell to 2.5 (the NaN entry, which blocks).
    auto table = std::make_shared<std::vector<Vector3>>(
        std::vector<Vector3>{{-1000, 40, kNaN}, {40, 90, 3}, {90, 1000, -2}});
    w.SetWeightList(table);
    ExpectAgree(w, "loading");
    const VIror::ByteArray& layer = w.GetSceneBlock()->GetBlockData();
    EXPECT_EQ(w.CheckWeight(layer, Index(321, 1)), 1);  // no map cell
    EXPECT_EQ(w.CheckWeight(layer, Index(1, 0)), INT_MIN);  // road 3: a NaN weight blocks
    EXPECT_EQ(w.CheckWeight(layer, Index(2, 0)), 3);        // road 1 (2.9), the safety weight larger
    ExpectSamePath(w, {0, 0, 0}, {Width - 1, Height - 1, 0}, "loading");

    // Layer edits, a few cells (dropped one by one) and then more than the journal keeps.
    struct Edit {
        int x, y, type;
    };
    auto edit = [&](const std::vector<Edit>& edits) {
        for (const Edit& e : edits) {
            Set(Block()->GetRoadData(), e.x, e.y, static_cast<uint8_t>(e.type));
            Cells().UpdateMapCellTileRes(Road, {e.x, e.y, 0}, e.type);
        }
    };
    edit({{5, 1, 1}, {6, 1, 0}, {7, 2, 3}, {8, 3, 2}, {321, 3, 1}});
    ExpectAgree(w, "a few road edits");
    std::vector<Edit> many;
    for (int x = 0; x < 200; ++x) many.push_back({x, 2, (x + 1) % 5});
    edit(many);
    ExpectAgree(w, "200 road edits");
    home->UpdateMapCellBoundsTileRes(Road, engine::BoundsInt({10, 0, 0}, {3, 2, 1}), 0);
    ExpectAgree(w, "an edit of a box of cells");

    // The safety table edited in place (C++ outside the script bridge says so), switched off, and back.
    (*table)[1].z = 7;
    engine::NoteSharedDataWrite();
    ExpectAgree(w, "an entry edited in place");
    table->push_back({-5000, -1000, 1});
    engine::NoteSharedDataWrite();
    ExpectAgree(w, "an entry added");
    w.SetWeightList(nullptr);
    ExpectAgree(w, "no table");
    w.SetWeightList(table);

    // A heat point warms its own cell at once, then the steps spread it and copy it back (factors
    // of 0.5 let the warmth settle within a few hundred steps, and the last step copies back).
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < 320; ++x) Cells().SetCellXYTransmitFactor(x, y, 0.5f);
    Cells().SetCellXYHeatPointState(20, 1, true, 30);
    ExpectAgree(w, "a heat point");
    EXPECT_EQ(w.CheckWeight(layer, Index(20, 1)), INT_MIN);  // safety 2.5: the NaN entry
    const float before = Cells().GetMapCell(22, 1)->degree;
    int steps = 0;
    for (; Cells().GetComputer()->IsDataChange() && steps < 2000; ++steps) Cells().Update();
    ASSERT_LT(steps, 2000);
    EXPECT_NE(Cells().GetMapCell(22, 1)->degree, before);  // the copy-back reached the neighbours
    ExpectAgree(w, "the copy-back");
    ExpectSamePath(w, {0, 1, 0}, {40, 1, 0}, "the copy-back");

    // The safety coefficients, and a cell's warmth set through its own setter.
    Cells().UpdateMapCellSafety({0, 0, 0}, 100, 2, 10);
    ExpectAgree(w, "new safety coefficients");
    Cells().GetMapCell(30, 2)->SetDegree(-40);
    ExpectAgree(w, "a warmth set on the cell");

    // Another scene loaded into the same home: the grid is made again.
    auto other = testing_support::HomeSceneData::Empty(0, 0, 40, 40);
    for (int x = 0; x < 40; ++x) other.road[other.Index(x, x % 4)] = 4;
    otherScene = std::make_unique<engine::TextAsset>("Assets/Scenes/Other.bytes", other.Bytes());
    home->SetSceneData(otherScene.get());
    home->LoadSceneData();
    ExpectAgree(w, "a scene change");
    Policy fresh(home);
    fresh.SetWeightList(table);
    ExpectAgree(fresh, "a scene change, a policy made on the new scene");
}

}  // namespace

namespace {

// The scripts' own writes, each seen by the next weight read without any further call: by direct
// questions to a policy that answered every cell before, and by the first search of another policy
// that searched over the cell before.
TEST_F(NpcWeightCache, ScriptWritesReachTheNextWeightRead) {
    auto table = std::make_shared<std::vector<Vector3>>(
        std::vector<Vector3>{{-1000, 40, 5}, {40, 90, 3}, {90, 1000, -2}});
    Policy direct(home), searched(home);
    direct.SetWeightList(table);
    searched.SetWeightList(table);
    const VIror::ByteArray& layer = direct.GetSceneBlock()->GetBlockData();
    searched.GetSeeker()->SetCheckBlock(false);
    engine::lua::LuaEnv lua;
    lua.SetGlobal("mcMgr", home->GetMCMgr());
    lua.SetGlobal("safety", table);
    lua.DoString(R"(
        function cell(x, y) return mcMgr:GetMapCell(x, y) end
        function road(type) return VIror.MainSceneMgr.Instance:GetTileRes(VIror.MainSceneMgr.RoadTag, type) end
    )");
    // Road types run (x * 3 + y) % 5: (2, 0) road 1 (weight 2.9), (2, 1) road 2 (no weight), (1, 0)
    // road 3 (NaN), (3, 0) road 4 (infinite); safety 85 everywhere picks 3 from the table.
    struct Write {
        const char* what;
        const char* lua;
        int x, y;      // a cell whose weight the write changes
        bool changes;  // false: the write leaves every weight as it was
    };
    const Write writes[] = {
        {"a safety entry replaced in place", "safety[1] = engine.Vector3(40, 90, 9)", 2, 0, true},
        {"a safety entry inserted first", "safety:Insert(0, engine.Vector3(84, 86, 6))", 2, 0, true},
        {"the table put back", "safety:RemoveAt(0); safety[1] = engine.Vector3(40, 90, 3)", 2, 0, true},
        {"a movable tile set", "cell(2, 1).MovableTileRes = road(4)", 2, 1, true},
        {"a movable tile cleared", "cell(2, 0).MovableTileRes = nil", 2, 0, true},
        {"a resource's float list replaced", "road(1).fConfig = {1, 1, 7}", 7, 0, true},
        {"a resource's float list shortened", "road(1).fConfig = {1, 1}", 7, 0, true},
        {"a resource's float list grown", "road(2).fConfig = {1, 1, -4}", 4, 0, true},
        {"an element of a list read from a resource", "local l = road(2).fConfig; l[2] = 8", 4, 0, false},
        {"the move-weight slot moved", "VIror.GameContext.TileResFloatConfig_MoveWeigh = 1", 4, 0, true},
        {"a cell's warmth", "cell(5, 1).Degree = 30", 5, 1, true},
        {"a safety coefficient", "VIror.MCSafety.baseVal = 40", 6, 0, true},
        {"a cell's safety record replaced", "cell(5, 0).Safety = VIror.MCSafety()", 5, 0, false},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.what);
        const int i = Index(w.x, w.y);
        // Both policies hold the cell: one answered every cell, the other searched onto it.
        ExpectAgree(direct, "the reads before the write");
        std::vector<Vector3Int> path;
        ASSERT_TRUE(searched.GetSeeker()->FindPath({w.x - 1, w.y, 0}, {w.x, w.y, 0}, path));
        const int before = direct.CellWeight(i);
        lua.DoString(w.lua);
        EXPECT_EQ(direct.CellWeight(i) != before, w.changes) << "the case itself";
        EXPECT_EQ(direct.CheckWeight(layer, i), direct.CellWeight(i));
        ExpectAgree(direct, w.what);
        path.clear();
        ASSERT_TRUE(searched.GetSeeker()->FindPath({w.x - 1, w.y, 0}, {w.x, w.y, 0}, path));
        EXPECT_EQ(path.back().z, searched.CellWeight(i)) << "the first search after the write";
        EXPECT_EQ(searched.GetSeeker()->GetWeightFunc()(layer, i), searched.CellWeight(i));
    }
    // A cell always keeps a safety record: the cell's weight reads it.
    EXPECT_THROW(lua.DoString("cell(5, 0).Safety = nil"), std::exception);
    EXPECT_NE(Cells().GetMapCell(5, 0)->Safety, nullptr);
}

}  // namespace
