/*
 * Checks how an isometric grid turns positions into cells and back, and how a tilemap below it
 * stores tiles by cell. The tilemap fixture builds on the grid fixture, so its tests have a grid
 * two levels above the map. Storage is tested with hand-picked cells, with tiles destroyed while
 * still placed, and with a long pseudo-random run compared against plain maps. The maps hold bare
 * tile pointers, so the tests own the tiles.
 */
#include <gmock/gmock.h>

#include <map>
#include <memory>

#include "common/EngineFixture.h"
#include "common/ExpectNear.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/RuleTile.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

using engine::Vector3;
using engine::Vector3Int;

using testing_support::ExpectNear;

// The fixture takes the bare name Grid, which is why the component is written as engine::Grid
// throughout.
class Grid : public testing_support::EngineTest {
protected:
    engine::Grid* grid = nullptr;
    // The base set-up runs first, because the game object is created within the engine it
    // prepares.
    void SetUp() override {
        EngineTest::SetUp();
        grid = engine::GameObject::Create("Grid")->AddComponent<engine::Grid>();
    }
};

// The expected cells follow from x' = floor(x + 2y) and y' = floor(2y - x). For (0.49, 0.24) these
// are floor(0.97) = 0 and floor(-0.01) = -1. The last two rows show that a small z of either sign
// stays in layer 0.
TEST_F(Grid, IsometricCellSpaceTable) {
    struct Case {
        Vector3 local;
        Vector3Int cell;
    };
    const Case cases[] = {
        {{0.2f, 0.24f, 0}, {0, 0, 0}},   {{0.49f, 0.24f, 0}, {0, -1, 0}}, {{0, -0.01f, 0}, {-1, -1, 0}},
        {{0, 0.51f, 0}, {1, 1, 0}},      {{-0.4f, 0.05f, 0}, {-1, 0, 0}},  {{1.0f, 0.75f, 0}, {2, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},          {{0.1f, 0.25f, 0.4f}, {0, 0, 0}}, {{0.1f, 0.25f, -0.4f}, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(grid->LocalToCell(c.local), c.cell) << c.local.x << "," << c.local.y;
    ExpectNear(grid->CellToLocal({0, 0, 0}), {0, 0, 0});
    // Back from cell to position: x = (3 - 1) * 0.5 = 1 and y = (3 + 1) * 0.25 = 1.
    ExpectNear(grid->CellToLocal({3, 1, 0}), {1.0f, 1.0f, 0});
    ExpectNear(grid->GetCellCenterLocal({0, 0, 0}), {0, 0.25f, 0});
    // Every cell's corner and centre lie in that cell; corner and centre round-trip.
    for (int x = -4; x <= 4; ++x)
        for (int y = -4; y <= 4; ++y) {
            EXPECT_EQ(grid->LocalToCell(grid->GetCellCenterLocal({x, y, 0})), (Vector3Int{x, y, 0}));
            // A corner lies exactly on the border of its cell, where rounding could tip it into a
            // neighbour. The nudge of 0.001 upwards moves it just inside.
            EXPECT_EQ(grid->LocalToCell(grid->CellToLocal({x, y, 0}) + Vector3{0, 0.001f, 0}), (Vector3Int{x, y, 0}));
        }
}

// Scale applies before position: cell (1, 0) is at (0.5, 0.25) locally, doubled to (1, 0.5), then
// moved to (11, 5.5). The way back turns (10.4, 5.9) into (0.2, 0.45), which lies in cell (1, 0).
TEST_F(Grid, WorldGoesThroughTheGridTransform) {
    grid->GetTransform()->SetPosition({10, 5, 0});
    grid->GetTransform()->SetLocalScale({2, 2, 1});
    ExpectNear(grid->CellToWorld({1, 0, 0}), {11, 5.5f, 0});
    ExpectNear(grid->GetCellCenterWorld({0, 0, 0}), {10, 5.5f, 0});
    EXPECT_EQ(grid->WorldToCell({10.4f, 5.9f, 0}), (Vector3Int{1, 0, 0}));
}

class Tilemap : public Grid {
protected:
    engine::Tilemap* map = nullptr;
    // Members of the fixture, so they outlive the test body that places them in the map.
    engine::Tile a, b;
    void SetUp() override {
        Grid::SetUp();
        // An object between grid and tilemap, so finding the layout grid means searching past the
        // direct parent.
        auto* child = engine::GameObject::Create("Layers", grid->GetTransform());
        auto* go = engine::GameObject::Create("Ground", child->GetTransform());
        map = go->AddComponent<engine::Tilemap>();
        go->AddComponent<engine::TilemapRenderer>();
    }
};

TEST_F(Tilemap, SetGetClearAcrossChunksAndNegativeCells) {
    EXPECT_EQ(map->GetLayoutGrid(), grid);
    // The cells lie on both sides of zero and of the step from 31 to 32, and one is in another z
    // layer.
    const Vector3Int cells[] = {{0, 0, 0}, {-1, -1, 0}, {31, 31, 0}, {32, 0, 0}, {-33, 40, 0}, {5, 5, 1}};
    for (auto c : cells) map->SetTile(c, &a);
    for (auto c : cells) EXPECT_EQ(map->GetTile(c), &a);
    EXPECT_EQ(map->GetTile({1, 0, 0}), nullptr);
    // The same x and y are filled in layer 1 only, so layers must not be mixed up.
    EXPECT_EQ(map->GetTile({5, 5, 0}), nullptr);
    // Counts filled cells, not distinct tiles: six cells all hold the one tile.
    EXPECT_EQ(map->GetUsedTilesCount(), 6);
    // Position, then size: x runs from -33 to 32, which is 66 cells, y from -1 to 40, which is 42,
    // and z covers 2 layers.
    EXPECT_EQ(map->GetCellBounds(), (engine::BoundsInt{{-33, -1, 0}, {66, 42, 2}}));
    // Replacing a tile leaves the count alone and writing null empties the cell, so 6 becomes 5.
    map->SetTile({0, 0, 0}, &b);
    map->SetTile({-1, -1, 0}, nullptr);
    EXPECT_EQ(map->GetTile({0, 0, 0}), &b);
    EXPECT_FALSE(map->HasTile({-1, -1, 0}));
    EXPECT_EQ(map->GetUsedTilesCount(), 5);
    map->ClearAllTiles();
    EXPECT_EQ(map->GetUsedTilesCount(), 0);
    EXPECT_EQ(map->GetTile({0, 0, 0}), nullptr);
    EXPECT_EQ(map->GetCellBounds(), engine::BoundsInt{});
}

// A map must notice that a tile it holds is gone. Matching by address alone would not do: a new
// tile at the old address would make the first cell appear filled again.
TEST_F(Tilemap, DestroyedTileReadsEmptyAndItsAddressCanBeReused) {
    auto t = std::make_unique<engine::Tile>();
    map->SetTile({1, 1, 0}, t.get());
    t.reset();
    EXPECT_EQ(map->GetTile({1, 1, 0}), nullptr);
    auto u = std::make_unique<engine::Tile>();  // may sit at the old address
    map->SetTile({2, 2, 0}, u.get());
    EXPECT_EQ(map->GetTile({2, 2, 0}), u.get());
    EXPECT_EQ(map->GetTile({1, 1, 0}), nullptr);
}

// Tiles shared by several tilemaps, written in runs and in turns, with one tilemap cleared and one
// replaced on the way, read back what a plain map of the same writes holds.
TEST_F(Tilemap, SharedTilesWrittenInTurnsReadBackWhatWasWritten) {
    // Owns the tiles for the whole test, so no cell reads empty because its tile was destroyed.
    std::vector<std::unique_ptr<engine::Tile>> tiles;
    for (int i = 0; i < 6; ++i) tiles.push_back(std::make_unique<engine::Tile>());
    std::vector<engine::Tilemap*> maps{map};
    for (int i = 0; i < 2; ++i)
        maps.push_back(engine::GameObject::Create("Layer", grid->GetTransform())->AddComponent<engine::Tilemap>());
    std::vector<std::map<std::pair<int, int>, engine::TileBase*>> expected(maps.size());
    // A fixed seed gives the same writes on every run, so a failure can be repeated.
    unsigned seed = 7;
    auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        // Takes the upper bits, since the low bits of such a generator repeat after short periods.
        // The result is 0 to n - 1.
        return (seed >> 16) % n;
    };
    auto writeRun = [&](size_t m) {
        // Row and start both fall in -40 to 39, so a run of 40 cells often crosses zero and ends
        // at 78 at most.
        const int y = static_cast<int>(next(80)) - 40, x0 = static_cast<int>(next(80)) - 40;
        for (int x = x0; x < x0 + 40; ++x) {
            // About one write in seven is null and empties the cell. The model erases its entry
            // then, so its size stays equal to the number of filled cells.
            engine::TileBase* t = next(7) == 6 ? nullptr : tiles[next(6)].get();
            maps[m]->SetTile({x, y, 0}, t);
            if (t) expected[m][{x, y}] = t;
            else expected[m].erase({x, y});
        }
    };
    for (int round = 0; round < 40; ++round) {
        if (round == 25) {  // replaced by a new tilemap
            // The old pointer is dead after this line, so the slot gets its new tilemap and an
            // empty model before anything is written again.
            engine::Object::DestroyImmediate(maps[2]->GetGameObject());
            maps[2] = engine::GameObject::Create("Layer", grid->GetTransform())->AddComponent<engine::Tilemap>();
            expected[2].clear();
        }
        for (size_t m = 0; m < maps.size(); ++m) {
            writeRun(m);
            if (round == 15 && m == 1) {  // cleared and written again: the old palette's indices no longer answer
                maps[1]->ClearAllTiles();
                expected[1].clear();
                writeRun(1);
            }
        }
    }
    for (size_t m = 0; m < maps.size(); ++m) {
        // The count finds cells that should be empty but are not; the loop below finds lost or
        // wrong tiles. Neither check is enough alone.
        EXPECT_EQ(maps[m]->GetUsedTilesCount(), static_cast<int>(expected[m].size())) << m;
        for (const auto& [cell, t] : expected[m]) ASSERT_EQ(maps[m]->GetTile({cell.first, cell.second, 0}), t) << m;
    }
}

TEST_F(Tilemap, SetTilesAndBlockReadInXYZOrder) {
    std::vector<Vector3Int> pos{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
    std::vector<engine::TileBase*> tiles{&a, &b, &b, &b};
    map->SetTiles(pos, tiles);
    EXPECT_EQ(map->GetTile({0, 0, 0}), &b);  // a repeated cell takes its last tile
    // Cell (1, 1) was not written, so the last of the four entries is null: empty cells keep their
    // place in the block.
    EXPECT_THAT(map->GetTilesBlock({{0, 0, 0}, {2, 2, 1}}), ::testing::ElementsAre(&b, &b, &b, nullptr));
    // A zero or negative size gives an empty block, but one of 10000000000 cells is refused with
    // an error.
    EXPECT_TRUE(map->GetTilesBlock({{0, 0, 0}, {2, 0, 1}}).empty());
    EXPECT_TRUE(map->GetTilesBlock({{0, 0, 0}, {-2, 2, 1}}).empty());
    EXPECT_THROW(map->GetTilesBlock({{0, 0, 0}, {100000, 100000, 1}}), engine::Error);
    // Leaves three tiles for four positions; lists of unequal length are refused.
    tiles.pop_back();
    EXPECT_THROW(map->SetTiles(pos, tiles), engine::Error);
}

// Only the object between grid and tilemap moves, so the local centre stays put while the world
// centre shifts by (1, 2). World point (1.2, 2.24) becomes (0.2, 0.24) and lies in cell (0, 0);
// the unmoved grid alone would put it in (5, 3).
TEST_F(Tilemap, CellCentresGoThroughTheGridAndTheTilemapTransform) {
    map->GetTransform()->GetParent()->SetLocalPosition({1, 2, 0});
    ExpectNear(map->GetCellCenterLocal({0, 0, 0}), {0, 0.25f, 0});
    ExpectNear(map->GetCellCenterWorld({0, 0, 0}), {1, 2.25f, 0});
    EXPECT_EQ(map->WorldToCell({1.2f, 2.24f, 0}), (Vector3Int{0, 0, 0}));
}

// Needs no fixture, as the tile is a plain local object. Without a default sprite it answers null
// for a cell.
TEST(RuleTile, CarriesUserDataAndDefaultSprite) {
    engine::RuleTile r;
    r.m_UserData = 7;
    EXPECT_EQ(r.m_UserData, 7);
    EXPECT_EQ(r.GetSprite({0, 0, 0}), nullptr);
    engine::Tilemap* none = nullptr;
    (void)none;
}
