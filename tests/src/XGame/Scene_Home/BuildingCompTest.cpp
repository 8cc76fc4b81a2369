/*
 * Checks where a building may stand and whether its entry can be reached, by writing bytes
 * straight into the layers of a 20 by 20 home block and then asking the building. Two tables carry
 * most of the rules: one for the footprint under each place type, one for the cells along its
 * entry sides. Their cases share one block, so each pass clears the layers, applies its own bytes,
 * creates a building, asks it and destroys it again. The remaining tests cover single-cell
 * answers, touch, the light outline and a scene that is not a home.
 */
#include <gtest/gtest.h>

#include <functional>

#include "HomeSceneFixture.h"
#include "common/ExpectNear.h"
#include "engine/render/Light2D.h"

using engine::Vector3;
using engine::Vector3Int;
using VIror::BuildingComp;
using VIror::BuildingPlaceType;

namespace {
// Entry side codes. For an unturned building Left is the column just below its lowest x and Right
// the row just below its lowest y. Both needs either of these free, AllRound any one of the four
// sides.
constexpr int None = 0, Left = 1, Right = 2, Both = 3, AllRound = 4;
}

class BuildingPlacement : public testing_support::HomeSceneTest {
public:
    void SetUp() override {
        HomeSceneTest::SetUp();
        MakeHome(testing_support::HomeSceneData::Empty(0, 0, 20, 20));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Block()
        // without checking it.
        ASSERT_NE(Block(), nullptr);
    }
    // Terrain byte 2 is what the placement checks treat as river; the cleared value 0 counts as
    // land.
    void River(int x, int y) { Set(Block()->GetTerrainData(), x, y, 2); }
};

TEST_F(BuildingPlacement, CanPlaceNowPerPlaceType) {
    using Setup = std::function<void(BuildingPlacement&)>;
    struct Case {
        const char* what;
        BuildingPlaceType type;
        Vector3Int cell, size;
        int dir;
        // Size of the river part of a LandAndRiver building, given for the unturned state; the
        // other cases leave it at its default.
        Vector3Int placeCell;
        Setup setup;
        bool expected;
    };
    // In the block layer, byte 3 leaves a cell usable for a footprint, while 1, 2 and 4 block it.
    // The helpers capture by value because the returned setup runs long after their arguments are
    // gone.
    auto blockByte = [](int x, int y, uint8_t v) { return [=](BuildingPlacement& t) { t.Set(t.Block()->GetBlockData(), x, y, v); }; };
    auto road = [](int x, int y) { return [=](BuildingPlacement& t) { t.Set(t.Block()->GetRoadData(), x, y, 3); }; };
    auto wall = [](int x, int y) { return [=](BuildingPlacement& t) { t.Set(t.Block()->GetWallData(), x, y, 1); }; };
    auto river = [](std::vector<Vector3Int> cells) {
        return [=](BuildingPlacement& t) {
            for (auto c : cells) t.River(c.x, c.y);
        };
    };
    // A real no-op is needed, since calling an empty std::function throws.
    const Setup nothing = [](BuildingPlacement&) {};
    const Vector3Int p(10, 10, 0), s2(2, 2, 1), none;
    // A 2 x 2 footprint at (10, 10) covers x and y 10 to 11. AdjacentRiver needs river in the ring
    // around it, corners excluded: (9, 10) counts, (9, 9) does not, and no footprint cell may be
    // river. LandAndRiver with a 1 x 2 river part needs river at exactly (10, 10) and (10, 11);
    // turned, the part becomes 2 x 1, so (10, 10) and (11, 10). Cells outside the block are
    // ignored for Land but cannot serve as river. An unknown type still respects the block layer.
    const Case cases[] = {
        {"land on empty land", BuildingPlaceType::Land, p, s2, 0, none, nothing, true},
        {"land over a walkable building", BuildingPlaceType::Land, p, s2, 0, none, blockByte(11, 11, 3), true},
        {"land over a building", BuildingPlaceType::Land, p, s2, 0, none, blockByte(11, 11, 2), false},
        {"land over an unlock region", BuildingPlaceType::Land, p, s2, 0, none, blockByte(10, 11, 4), false},
        {"land over a road", BuildingPlaceType::Land, p, s2, 0, none, road(10, 10), false},
        {"land over a wall", BuildingPlaceType::Land, p, s2, 0, none, wall(11, 10), false},
        {"land over river", BuildingPlaceType::Land, p, s2, 0, none, river({{11, 11, 0}}), false},
        {"land partly outside the block", BuildingPlaceType::Land, {-1, -1, 0}, s2, 0, none, nothing, true},
        {"land wholly outside the block", BuildingPlaceType::Land, {-9, 30, 0}, s2, 0, none, nothing, true},
        {"river on river", BuildingPlaceType::River, p, s2, 0, none, river({{10, 10, 0}, {11, 10, 0}, {10, 11, 0}, {11, 11, 0}}), true},
        {"river with one land cell", BuildingPlaceType::River, p, s2, 0, none, river({{10, 10, 0}, {11, 10, 0}, {10, 11, 0}}), false},
        {"adjacent river, river only at a corner", BuildingPlaceType::AdjacentRiver, p, s2, 0, none, river({{9, 9, 0}}), false},
        {"adjacent river, far corner", BuildingPlaceType::AdjacentRiver, p, s2, 0, none, river({{12, 12, 0}}), false},
        {"adjacent river, low-x column", BuildingPlaceType::AdjacentRiver, p, s2, 0, none, river({{9, 10, 0}}), true},
        {"adjacent river, high-x column", BuildingPlaceType::AdjacentRiver, p, s2, 0, none, river({{12, 11, 0}}), true},
        {"adjacent river, low-y row", BuildingPlaceType::AdjacentRiver, p, s2, 0, none, river({{11, 9, 0}}), true},
        {"adjacent river, high-y row", BuildingPlaceType::AdjacentRiver, p, s2, 0, none, river({{10, 12, 0}}), true},
        {"adjacent river without river", BuildingPlaceType::AdjacentRiver, p, s2, 0, none, nothing, false},
        {"adjacent river standing in river", BuildingPlaceType::AdjacentRiver, p, s2, 0, none, river({{9, 10, 0}, {10, 10, 0}}), false},
        {"adjacent river, ring outside the block", BuildingPlaceType::AdjacentRiver, {0, 0, 0}, s2, 0, none, river({{2, 2, 0}}), false},
        {"land and river, low-x column river", BuildingPlaceType::LandAndRiver, p, {3, 2, 1}, 0, {1, 2, 1},
         river({{10, 10, 0}, {10, 11, 0}}), true},
        {"land and river, second column river too", BuildingPlaceType::LandAndRiver, p, {3, 2, 1}, 0, {1, 2, 1},
         river({{10, 10, 0}, {10, 11, 0}, {11, 11, 0}}), false},
        {"land and river, river part land", BuildingPlaceType::LandAndRiver, p, {3, 2, 1}, 0, {1, 2, 1}, river({{10, 10, 0}}), false},
        {"land and river turned, low-y row river", BuildingPlaceType::LandAndRiver, p, {2, 3, 1}, 1, {1, 2, 1},
         river({{10, 10, 0}, {11, 10, 0}}), true},
        {"land and river turned, column river", BuildingPlaceType::LandAndRiver, p, {2, 3, 1}, 1, {1, 2, 1},
         river({{10, 10, 0}, {10, 11, 0}, {10, 12, 0}}), false},
        {"land and river, river part outside the block", BuildingPlaceType::LandAndRiver, {-1, 5, 0}, {3, 2, 1}, 0,
         {1, 2, 1}, nothing, false},
        {"unknown place type", static_cast<BuildingPlaceType>(9), p, s2, 0, none, river({{10, 10, 0}}), true},
        {"unknown place type over a building", static_cast<BuildingPlaceType>(9), p, s2, 0, none, blockByte(10, 10, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(Block()->GetBlockData()->begin(), Block()->GetBlockData()->end(), 0);
        // The getters return references to the layer pointers, so the list holds their addresses
        // and each layer needs two dereferences.
        for (auto* layer : {&Block()->GetTerrainData(), &Block()->GetRoadData(), &Block()->GetWallData()})
            std::fill((*layer)->begin(), (*layer)->end(), 0);
        c.setup(*this);
        BuildingComp* b = Building(c.cell, c.size, c.type, None, c.dir);
        b->SetPlaceCellSize(c.placeCell);
        EXPECT_EQ(b->CanPlaceNow(), c.expected);
        engine::Object::DestroyImmediate(b->GetGameObject());
    }
}

TEST_F(BuildingPlacement, EntrySidesAndTheirFreeCells) {
    struct Case {
        const char* what;
        int entry, dir;
        std::vector<Vector3Int> taken;  // block byte 3 there
        std::vector<Vector3Int> roads;
        bool free;
        // The first cell of the side when a single side is asked for and free. In every other
        // case, including Both and AllRound with a free side, it is the building's own cell.
        Vector3Int entryPos;
        int effective;
    };
    const Vector3Int p(10, 10, 0);
    const Vector3Int left(9, 10, 0), below(10, 9, 0);
    // A side is free only if all its cells are: byte 3 at (9, 11) blocks Left although (9, 10) is
    // empty. That byte is accepted under a footprint but not at an entry, while a road is the
    // reverse. Direction 1 swaps Left and Right, so a turned Left tests (10, 9) and (11, 9) and
    // ignores a building at (9, 10). Codes outside the range pass through unchanged and are never
    // free.
    const Case cases[] = {
        {"none", None, 0, {{9, 10, 0}, {10, 9, 0}}, {}, true, p, None},
        {"left free", Left, 0, {}, {}, true, left, Left},
        {"left over a road is free", Left, 0, {}, {{9, 11, 0}}, true, left, Left},
        {"left with a walkable building", Left, 0, {{9, 11, 0}}, {}, false, p, Left},
        {"right free", Right, 0, {}, {}, true, below, Right},
        {"right taken", Right, 0, {{11, 9, 0}}, {}, false, p, Right},
        {"both, left taken", Both, 0, {{9, 10, 0}}, {}, true, p, Both},
        {"both, both taken", Both, 0, {{9, 10, 0}, {10, 9, 0}}, {}, false, p, Both},
        {"all round, only high x free", AllRound, 0, {{9, 10, 0}, {10, 9, 0}, {10, 12, 0}}, {}, true, p, AllRound},
        {"all round, only high y free", AllRound, 0, {{9, 10, 0}, {10, 9, 0}, {12, 10, 0}}, {}, true, p, AllRound},
        {"all round, all taken", AllRound, 0, {{9, 10, 0}, {10, 9, 0}, {12, 10, 0}, {10, 12, 0}}, {}, false, p, AllRound},
        {"all round, only right free", AllRound, 0, {{9, 10, 0}}, {}, true, p, AllRound},
        {"turned left tests the row below", Left, 1, {{9, 10, 0}}, {}, true, below, Right},
        {"turned left, row below taken", Left, 1, {{10, 9, 0}}, {}, false, p, Right},
        {"turned right tests the column", Right, 1, {{10, 9, 0}}, {}, true, left, Left},
        {"out of range", 7, 0, {}, {}, false, p, 7},
        {"negative", -1, 0, {}, {}, false, p, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(Block()->GetBlockData()->begin(), Block()->GetBlockData()->end(), 0);
        std::fill(Block()->GetRoadData()->begin(), Block()->GetRoadData()->end(), 0);
        for (auto t : c.taken) Set(Block()->GetBlockData(), t.x, t.y, 3);
        for (auto r : c.roads) Set(Block()->GetRoadData(), r.x, r.y, 1);
        BuildingComp* b = Building(p, {2, 2, 1}, BuildingPlaceType::Land, c.entry, c.dir);
        EXPECT_EQ(b->GetEntrySide(), c.effective);
        EXPECT_EQ(b->CheckEntrySide(), c.free);
        EXPECT_EQ(b->GetEntryPos(), c.entryPos);
        // With the flag on, the entry joins the placement answer; with it off, only the footprint
        // counts, and that is clear land in every case here.
        b->SetCheckEntryOnPlace(true);
        EXPECT_EQ(b->CanPlaceNow(), c.free);
        b->SetCheckEntryOnPlace(false);
        EXPECT_TRUE(b->CanPlaceNow());
        engine::Object::DestroyImmediate(b->GetGameObject());
    }
    // River and the block's edge take an entry cell.
    River(9, 10);
    EXPECT_FALSE(Building(p, {2, 2, 1}, BuildingPlaceType::Land, Left)->CheckEntrySide());
    // The entry column would be x = -1, outside the block. Unlike a Land footprint, which may hang
    // over the edge, an entry cell must lie inside.
    EXPECT_FALSE(Building({0, 4, 0}, {2, 2, 1}, BuildingPlaceType::Land, Left)->CheckEntrySide());
}

TEST_F(BuildingPlacement, CanPlaceByPosTestsOneFootprintCell) {
    River(11, 11);
    Set(Block()->GetRoadData(), 10, 11, 5);
    BuildingComp* land = Building({10, 10, 0}, {2, 2, 1}, BuildingPlaceType::Land);
    EXPECT_TRUE(land->CanPlaceByPos({10, 10, 0}));
    EXPECT_FALSE(land->CanPlaceByPos({11, 11, 0}));  // river
    EXPECT_FALSE(land->CanPlaceByPos({10, 11, 0}));  // road
    EXPECT_FALSE(land->CanPlaceByPos({12, 10, 0}));  // good land outside the footprint
    EXPECT_FALSE(land->CanPlaceByPos({10, 10, 1}));  // z counts
    BuildingComp* river = Building({10, 10, 0}, {2, 2, 1}, BuildingPlaceType::River);
    EXPECT_TRUE(river->CanPlaceByPos({11, 11, 0}));
    EXPECT_FALSE(river->CanPlaceByPos({10, 10, 0}));
    // The single-cell test for this type accepts a river cell, although CanPlaceNow refuses a
    // footprint standing in river. A road still fails it.
    BuildingComp* adjacent = Building({10, 10, 0}, {2, 2, 1}, BuildingPlaceType::AdjacentRiver);
    EXPECT_TRUE(adjacent->CanPlaceByPos({11, 11, 0}));
    EXPECT_FALSE(adjacent->CanPlaceByPos({10, 11, 0}));
    // CanPlaceNow ignores footprint cells beyond the edge, but asking about such a cell directly
    // gives false.
    BuildingComp* edge = Building({-1, 0, 0}, {2, 2, 1}, BuildingPlaceType::Land);
    EXPECT_FALSE(edge->CanPlaceByPos({-1, 0, 0}));  // outside the block
    EXPECT_TRUE(edge->CanPlaceByPos({0, 0, 0}));
}

TEST_F(BuildingPlacement, TouchAnswersAndBoundsWithoutAView) {
    BuildingComp* b = Building({3, 4, 0}, {2, 3, 1}, BuildingPlaceType::Land);
    // The footprint spans x 3 to 4 and y 4 to 6, so (4, 6) is its last cell and (5, 6) is just
    // past it. The second argument can refuse a cell inside the footprint, as 2 does.
    EXPECT_TRUE(b->GetTouchTargetCell({4, 6, 0}, 1));
    EXPECT_TRUE(b->GetTouchTargetCell({4, 6, 0}, -1));
    EXPECT_FALSE(b->GetTouchTargetCell({4, 6, 0}, 2));
    EXPECT_FALSE(b->GetTouchTargetCell({5, 6, 0}, 1));
    EXPECT_EQ(b->GetTouchTargetSortIndex(), 2);
    EXPECT_EQ(b->GetTouchTargetCellSortIndex(), 2);
    // The world-position test fails without a view even on the building's own cell; only the cell
    // test works from the footprint alone.
    EXPECT_FALSE(b->GetTouchTarget(home->CellToWorld({3, 4, 0}), 1));
    EXPECT_EQ(b->GetWolrdBounds().center, Vector3());
    EXPECT_EQ(b->GetWolrdBounds().extents, Vector3());
    EXPECT_EQ(b->gameObject(), b->GetGameObject());
    // Turning without a view changes nothing at all: the footprint keeps its size.
    b->SetDir(1);
    EXPECT_EQ(b->GetCellBounds().size, Vector3Int(2, 3, 1));
}

TEST_F(BuildingPlacement, LightPathIsTwiceTheFootprintDiamond) {
    BuildingComp* b = Building({5, 5, 0}, {2, 2, 1}, BuildingPlaceType::Land);
    b->updateLightBound();
    const auto& path = b->GetLightShapePath();
    // The 2 x 2 footprint has its corners at (0, 0), (1, 0.5), (0, 1) and (-1, 0.5), with the
    // centre at (0, 0.5). Doubling each corner's distance from that centre gives this path: (1,
    // 0.5) becomes (2, 0.5) and (0, 0) becomes (0, -0.5).
    const Vector3 expected[4] = {{0, -0.5f, 0}, {2, 0.5f, 0}, {0, 1.5f, 0}, {-2, 0.5f, 0}};
    for (int i = 0; i < 4; ++i) testing_support::ExpectNear(path[static_cast<size_t>(i)], expected[i]);

    // With a light, the path becomes the light's shape and its mesh is rebuilt from it.
    auto* light = b->GetGameObject()->AddComponent<engine::Light2D>();
    light->SetLightType(engine::Light2DType::Freeform);
    b->SetLight(light);
    // SetLight is followed by another update, which hands the path to the light.
    b->updateLightBound();
    ASSERT_EQ(light->GetMeshPath().size(), 4u);
    for (int i = 0; i < 4; ++i) testing_support::ExpectNear(light->GetMeshPath()[static_cast<size_t>(i)], expected[i]);
}

TEST_F(BuildingPlacement, OutsideAHomeSceneTheEntryIsNeverFree) {
    auto* plain = MakeScene("Plain");
    ASSERT_EQ(VIror::SceneContext::GetCurrentTilemapScene(), plain);
    auto* go = engine::GameObject::Create("Stray");
    auto* b = go->AddComponent<BuildingComp>();
    EXPECT_EQ(b->GetMainScene(), nullptr);
    // There is no home scene to look cells up in, so the answer must be false, reached without
    // using the null main scene.
    EXPECT_FALSE(b->CheckEntrySide());
}
