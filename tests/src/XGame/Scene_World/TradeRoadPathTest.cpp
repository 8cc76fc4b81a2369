/*
 * Checks that roads and city regions paint their cells on a tilemap and clear them again. Roads
 * share a static count per cell: enabling a road raises the count of its listed cells and paints
 * those that were at 0, and disabling lowers it and clears those that reach 0. A region has no
 * such count; it paints or clears its own rectangles directly. Each test sets up its objects,
 * switches them on or off and reads tiles and counts back.
 */
#include <gtest/gtest.h>

#include "WorldSceneFixture.h"
#include "XGame/Scene_World/TradeCityRegion.h"
#include "XGame/Scene_World/TradeRoadPath.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

using engine::Vector3Int;
using VIror::TradeRoadPath;

namespace {

// The count outlives a road and even a test, so it is reset on both sides of each test. In
// TearDown the reset comes last and also wipes whatever the engine's teardown does to the counts.
class TradeRoadPathTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        TradeRoadPath::ResetShareCellRefForTests();
    }
    void TearDown() override {
        EngineTest::TearDown();
        TradeRoadPath::ResetShareCellRefForTests();
    }
    engine::Tilemap* Map(const char* name) { return engine::GameObject::Create(name)->AddComponent<engine::Tilemap>(); }
    // A road on an inactive object, its fields set, then enabled.
    TradeRoadPath* Road(engine::Tilemap* map, engine::TileBase* tile, std::vector<Vector3Int> cells) {
        auto* go = engine::GameObject::Create("Road");
        // Painting happens on enabling, so the tilemap, tile and cells must be in place before the
        // object becomes active.
        go->SetActive(false);
        auto* road = go->AddComponent<TradeRoadPath>();
        road->SetTilemap(map);
        road->SetRoadTile(tile);
        road->SetCellList(std::move(cells));
        go->SetActive(true);
        return road;
    }
    static void Enable(TradeRoadPath* r, bool on) { r->SetEnabled(on); }

    engine::Tile stone{"stone"}, sand{"sand"};
};

}  // namespace

TEST_F(TradeRoadPathTest, SharedCellsStayPaintedUntilTheLastRoadGoes) {
    auto* map = Map("Roads");
    const Vector3Int shared{2, 1, 0};
    auto* a = Road(map, &stone, {{1, 1, 0}, shared});
    auto* b = Road(map, &stone, {shared, {2, 2, 0}});
    EXPECT_EQ(TradeRoadPath::GetShareCellCount(shared), 2);
    EXPECT_EQ(map->GetUsedTilesCount(), 3);
    // The shared cell's count goes 2, 1, 2, 1, 0 over the switches below, and its tile goes only
    // at 0.
    Enable(a, false);
    EXPECT_EQ(map->GetTile(shared), &stone);
    EXPECT_FALSE(map->HasTile({1, 1, 0}));
    Enable(a, true);
    Enable(b, false);
    EXPECT_EQ(map->GetTile(shared), &stone);
    Enable(a, false);
    EXPECT_FALSE(map->HasTile(shared));
    EXPECT_EQ(TradeRoadPath::GetShareCellCount(shared), 0);
    EXPECT_EQ(map->GetUsedTilesCount(), 0);
}

// The count knows cells only: a second road over a counted cell paints neither its tilemap nor
// its tile there, and clearing by the last road clears that road's own tilemap.
TEST_F(TradeRoadPathTest, TheCountDoesNotTellTilemapsOrTilesApart) {
    auto* land = Map("Land");
    auto* sea = Map("Sea");
    auto* first = Road(land, &stone, {{0, 0, 0}});
    // Cell (0, 0) goes from 1 to 2 and is not painted on this map; (1, 0) goes from 0 to 1 and is.
    auto* second = Road(sea, &sand, {{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(land->GetTile({0, 0, 0}), &stone);
    EXPECT_FALSE(sea->HasTile({0, 0, 0}));
    EXPECT_EQ(sea->GetTile({1, 0, 0}), &sand);
    Enable(first, false);
    EXPECT_EQ(land->GetTile({0, 0, 0}), &stone);
    Enable(second, false);
    EXPECT_EQ(land->GetTile({0, 0, 0}), &stone) << "the last road clears its own tilemap";
    EXPECT_EQ(sea->GetUsedTilesCount(), 0);
}

TEST_F(TradeRoadPathTest, ACellListedTwiceCountsTwice) {
    auto* map = Map("Roads");
    // This road alone raises the cell to 2 and the next one to 3. Disabling the other leaves 2,
    // and disabling this one lowers it twice, to 0.
    auto* loop = Road(map, &stone, {{3, 3, 0}, {3, 3, 0}});
    auto* other = Road(map, &stone, {{3, 3, 0}});
    EXPECT_EQ(TradeRoadPath::GetShareCellCount({3, 3, 0}), 3);
    Enable(other, false);
    EXPECT_TRUE(map->HasTile({3, 3, 0}));
    Enable(loop, false);
    EXPECT_FALSE(map->HasTile({3, 3, 0}));
}

// Changing the list while enabled: the next disable lowers the new list's cells, so the old
// cells keep their counts and tiles.
TEST_F(TradeRoadPathTest, ChangingTheListWhileEnabledLowersTheNewCells) {
    auto* map = Map("Roads");
    auto* road = Road(map, &stone, {{0, 0, 0}, {1, 0, 0}});
    auto* other = Road(map, &stone, {{5, 5, 0}});
    // No count changes here. The disable below lowers (1, 0) and (5, 5) from 1 to 0 and clears
    // both, while (0, 0) keeps its 1.
    road->SetCellList({{1, 0, 0}, {5, 5, 0}});
    Enable(road, false);
    EXPECT_EQ(TradeRoadPath::GetShareCellCount({0, 0, 0}), 1);
    EXPECT_TRUE(map->HasTile({0, 0, 0}));
    EXPECT_FALSE(map->HasTile({1, 0, 0}));
    EXPECT_FALSE(map->HasTile({5, 5, 0})) << "the other road's cell went with this disable";
    Enable(other, false);  // its cell is no longer counted: skipped
    EXPECT_EQ(TradeRoadPath::GetShareCellCount({5, 5, 0}), 0);
}

TEST_F(TradeRoadPathTest, WithoutATilemapNothingIsCounted) {
    auto* road = Road(nullptr, &stone, {{0, 0, 0}});
    EXPECT_EQ(TradeRoadPath::GetShareCellCount({0, 0, 0}), 0);
    // Without a tilemap, disabling must not push the count below 0 either.
    Enable(road, false);
    EXPECT_EQ(TradeRoadPath::GetShareCellCount({0, 0, 0}), 0);
}

class TradeCityRegionTest : public testing_support::WorldSceneTest {};

TEST_F(TradeCityRegionTest, LightsAndClearsItsRectanglesAtItsSourceCell) {
    auto d = testing_support::WorldSceneData::Empty(0, 0, 16, 16);
    d.sections = {{3}};
    MakeWorld(d, testing_support::TradeData());
    auto* map = engine::GameObject::Create("Regions", world->GetGrid()->GetTransform())->AddComponent<engine::Tilemap>();
    engine::Tile glow("glow");
    auto* go = engine::GameObject::Create("City", world->GetDynamicRoot()->GetTransform());
    go->SetActive(false);
    auto* region = go->AddComponent<VIror::TradeCityRegion>();
    region->LoadCellSrcPos({4, 5, 0});
    // Rectangles are relative to the source cell (4, 5): the first covers x 4 to 5 and y 5 to 7,
    // the second only (7, 5). That makes 6 + 1 = 7 cells, with a gap at (6, 5).
    region->SetLocalBoundsList({{{0, 0, 0}, {2, 3, 1}}, {{3, 0, 0}, {1, 1, 1}}});
    region->SetTilemap(map);
    region->SetRegionTile(&glow);
    // Painted by hand, to show that switching the light off clears the cells without having lit
    // them.
    map->SetTile({4, 5, 0}, &glow);
    go->SetActive(true);

    region->SetRegionLight(false);
    EXPECT_EQ(map->GetUsedTilesCount(), 0) << "never lit, cleared anyway";
    region->SetRegionLight(true);
    EXPECT_EQ(map->GetUsedTilesCount(), 7);
    for (Vector3Int c : {Vector3Int(4, 5, 0), Vector3Int(5, 7, 0), Vector3Int(7, 5, 0)}) EXPECT_EQ(map->GetTile(c), &glow);
    EXPECT_FALSE(map->HasTile({6, 5, 0}));
    map->SetTile({0, 0, 0}, &glow);
    region->SetEnabled(false);
    EXPECT_EQ(map->GetUsedTilesCount(), 1) << "disabling clears the region's cells only";
}
