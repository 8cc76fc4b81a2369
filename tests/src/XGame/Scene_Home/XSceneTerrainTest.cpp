/*
 * Tests terrain painting, where a terrain is laid on grid vertices and each tile shows which of
 * its four vertices are covered. A painted vertex sets one bit in each of four neighbouring tiles,
 * and the resulting mask of 0 to 15 picks the rule whose sub-tile is drawn. The fixture pairs two
 * terrains with two tilemap layers, and the tests read the tilemaps back to check masks, layer
 * choice and erasing. Further tests cover the seeded choice among sub-tiles, the cached lookup
 * from tile to rule, and loading a terrain from JSON.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "XGame/Scene_Home/Terrain/XSceneTerrain.h"
#include "XGame/Scene_Home/Terrain/XTerrainTile.h"
#include "common/EngineFixture.h"
#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

using engine::Vector3Int;
using VIror::XSceneTerrain;
using VIror::XTerrainTile;

namespace {

// A terrain whose rule m has `variants` sub-tiles of its own.
struct Terrain {
    std::unique_ptr<XTerrainTile> tile = std::make_unique<XTerrainTile>("Assets/T.terraintile");
    // Owns the sub-tiles the rules point to. Growing the vector moves the pointers and not the
    // tiles, so earlier references stay valid.
    std::vector<std::unique_ptr<engine::Tile>> subs;
    Terrain(int userData, int variants = 1) {
        tile->m_UserData = userData;
        for (int m = 0; m < XTerrainTile::MaxLength; ++m) {
            XTerrainTile::TilingRule rule;
            // Emptied first so that the rule ends up with exactly `variants` slots, whatever a new
            // rule starts with.
            rule.m_SubTiles.clear();
            for (int v = 0; v < variants; ++v) {
                subs.push_back(std::make_unique<engine::Tile>("sub"));
                rule.m_SubTiles.emplace_back(subs.back().get());
            }
            tile->m_TilingRules.push_back(rule);
        }
    }
    // The tile expected for mask m and variant v; tests compare it by address.
    engine::TileBase* Rule(int m, int v = 0) const { return tile->m_TilingRules[static_cast<size_t>(m)].m_SubTiles[static_cast<size_t>(v)].Get(); }
};

class TerrainTest : public testing_support::EngineTest {
protected:
    // The numbers 5 and 2 are the user data, which GetTerrainTypeByPos answers for a painted
    // vertex.
    Terrain a{5}, b{2};
    XSceneTerrain* painter = nullptr;
    engine::Tilemap* layer0 = nullptr;
    engine::Tilemap* layer1 = nullptr;

    void SetUp() override {
        EngineTest::SetUp();
        auto* go = engine::GameObject::Create("Terrain");
        painter = go->AddComponent<XSceneTerrain>();
        layer0 = engine::GameObject::Create("L0", go->GetTransform())->AddComponent<engine::Tilemap>();
        layer1 = engine::GameObject::Create("L1", go->GetTransform())->AddComponent<engine::Tilemap>();
        painter->SetLayer(0, layer0);
        painter->SetLayer(2, layer1);  // a missing layer 1 shifts this one down to number 1
        Pair(a, 0);
        // Pair layers count the layers that exist: b goes to number 1, which is layer1, although
        // that tilemap was set under number 2.
        Pair(b, 1);
    }
    void Pair(Terrain& t, int layer) {
        auto p = std::make_shared<VIror::XTilePair>();
        p->tile = t.tile.get();
        p->layer = layer;
        painter->GetTilePairList()->push_back(p);
    }
    // The masks of the 3 x 3 cells from (c - 1, c - 1), row by row; -1 for a tile of no rule of a.
    std::vector<int> Masks(engine::Tilemap* map, Vector3Int c) {
        std::vector<int> out;
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) {
                engine::TileBase* t = map->GetTile({c.x + x, c.y + y, 0});
                out.push_back(t ? a.tile->GetTileIndex(t) : 0);
            }
        return out;
    }
};

}  // namespace

TEST_F(TerrainTest, LayersSkipMissingTilemaps) {
    ASSERT_EQ(painter->GetLayers().size(), 2u);
    EXPECT_EQ(painter->GetLayers()[1].Get(), layer1);
}

// Bit k of a tile stands for the vertex at vertexOf[k] from it. Mask 5, for example, has bits 0
// and 2, so it comes from painting c and c + (0, -1).
TEST_F(TerrainTest, EachCornerMaskShowsItsVariant) {
    const Vector3Int c(4, 4, 0);
    // Vertex of mask bit k relative to the cell.
    const Vector3Int vertexOf[4] = {{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {-1, -1, 0}};
    for (int mask = 0; mask < 16; ++mask) {
        SCOPED_TRACE(mask);
        // Painting adds bits to what is there, so without the clear a mask would keep vertices of
        // the one before.
        layer0->ClearAllTiles();
        for (int k = 0; k < 4; ++k)
            if (mask & (1 << k)) painter->Paint(a.tile.get(), c + vertexOf[k]);
        EXPECT_EQ(layer0->GetTile(c), mask == 0 ? nullptr : a.Rule(mask));
    }
    // One vertex paints its four tiles with the four single bits.
    layer0->ClearAllTiles();
    painter->Paint(a.tile.get(), c);
    // Seen from the painted vertex, the tile at c gets 1, the one to the right 2, the one above 4
    // and the diagonal one 8.
    EXPECT_EQ(Masks(layer0, c), (std::vector<int>{0, 0, 0, 0, 1, 2, 0, 4, 8}));
    EXPECT_EQ(painter->GetTerrainTypeByPos(c), 5);
    // The tile there is not empty, but its mask is 2: it lacks bit 0, its own vertex, so no
    // terrain is reported.
    EXPECT_EQ(painter->GetTerrainTypeByPos(c + Vector3Int(1, 0, 0)), 0);
}

// A vertex belongs to one terrain at a time: painting b on layer 1 first takes a's four bits off
// layer 0, and tiles left with mask 0 are removed.
TEST_F(TerrainTest, PaintTwiceIsStableAndAnotherLayerTakesTheVertex) {
    const Vector3Int p(0, 0, 0);
    painter->Paint(a.tile.get(), p);
    const auto once = Masks(layer0, p);
    painter->Paint(a.tile.get(), p);
    EXPECT_EQ(Masks(layer0, p), once);
    painter->Paint(b.tile.get(), p);
    EXPECT_EQ(layer0->GetUsedTilesCount(), 0);
    EXPECT_EQ(layer1->GetTile(p), b.Rule(1));
    EXPECT_EQ(painter->GetTerrainTypeByPos(p), 2);
    painter->Erase(p);
    EXPECT_EQ(layer1->GetUsedTilesCount(), 0);
    EXPECT_EQ(painter->GetTerrainTypeByPos(p), 0);
}

// A vertex at P counts as painted when the tiles at P, right, above and diagonal carry 1, 2, 4 and
// 8 in turn, all from the same terrain.
TEST_F(TerrainTest, VertexTestNeedsFourTilesOfOneTerrainAndTheOwnBit) {
    XTerrainTile* found = nullptr;
    // Three tiles carry the vertex bits, the tile at P lacks bit 1: false.
    layer0->SetTile({0, 0, 0}, a.Rule(2));
    layer0->SetTile({1, 0, 0}, a.Rule(2));
    layer0->SetTile({0, 1, 0}, a.Rule(4));
    layer0->SetTile({1, 1, 0}, a.Rule(8));
    EXPECT_FALSE(painter->CheckTilePosition(layer0, {0, 0, 0}, found));
    layer0->SetTile({0, 0, 0}, a.Rule(1));
    EXPECT_TRUE(painter->CheckTilePosition(layer0, {0, 0, 0}, found));
    EXPECT_EQ(found, a.tile.get());
    // A tile of the other terrain among the four: false, and Erase leaves the layer as it is.
    layer0->SetTile({1, 1, 0}, b.Rule(8));
    EXPECT_FALSE(painter->CheckTilePosition(layer0, {0, 0, 0}, found));
    painter->Erase({0, 0, 0});
    // Erase acts only on a vertex that passes this test, so the mixed group keeps its four tiles.
    EXPECT_EQ(layer0->GetUsedTilesCount(), 4);
    // A missing tile: false.
    layer0->SetTile({1, 1, 0}, nullptr);
    EXPECT_FALSE(painter->CheckTilePosition(layer0, {0, 0, 0}, found));
    // A foreign tile first and an own tile without a rule index at P: a negative mask is false.
    engine::Tile foreign("foreign");
    // The foreign tile has index -1, whose bits are all set, so a plain test of bit 0 would pass;
    // the sign has to be checked as well.
    layer0->SetTile({0, 0, 0}, &foreign);
    layer0->SetTile({1, 1, 0}, a.Rule(8));
    EXPECT_FALSE(painter->CheckTilePosition(layer0, {0, 0, 0}, found));
}

// Painting writes the other three tiles around a foreign one and leaves that one alone.
TEST_F(TerrainTest, ForeignTilesStayAndUnpairedTerrainsPaintTheFirstLayer) {
    engine::Tile foreign("foreign");
    layer0->SetTile({1, 1, 0}, &foreign);
    painter->Paint(a.tile.get(), {0, 0, 0});
    EXPECT_EQ(layer0->GetTile({1, 1, 0}), &foreign);
    EXPECT_EQ(layer0->GetTile({0, 0, 0}), a.Rule(1));

    Terrain loose(9);
    // A terrain without a pair falls back to layer 0.
    EXPECT_EQ(painter->GetLayerId(loose.tile.get()), 0);
    painter->Paint(loose.tile.get(), {5, 5, 0});
    EXPECT_EQ(layer0->GetTile({5, 5, 0}), loose.Rule(1));
    // Not a terrain, or a pair whose layer lies outside the layers: nothing.
    engine::Tile plain("plain");
    painter->Paint(&plain, {8, 8, 0});
    Terrain below(3), above(4);
    // With two layers the valid numbers are 0 and 1. A pair outside them is not moved to the first
    // layer, unlike a terrain with no pair.
    Pair(below, -1);
    Pair(above, 2);
    painter->Paint(below.tile.get(), {8, 8, 0});
    painter->Paint(above.tile.get(), {8, 8, 0});
    EXPECT_EQ(layer0->GetTile({8, 8, 0}), nullptr);
    EXPECT_EQ(layer1->GetTile({8, 8, 0}), nullptr);
}

// The expected seeds are fixed numbers, so a change in the formula, which would redraw the
// variants of existing maps, fails here. The smallest int is written as a subtraction because
// 2147483648 does not fit an int literal.
TEST(XTerrainTileSeed, WrapsAt32BitsIncludingNegativeCells) {
    struct Case {
        int x, y;
        int32_t seed;
    };
    const Case cases[] = {{0, 0, 485501609},          {1, 2, 312085500},          {-1, -1, -1062951713},
                          {-32768, 5, 920877044},     {100000, -7, 1617728129},
                          {2147483647, -2147483647 - 1, -1306842632}};
    for (const Case& c : cases) EXPECT_EQ(XTerrainTile::VariantSeed(c.x, c.y), c.seed) << c.x << ", " << c.y;
}

TEST_F(TerrainTest, VariantsFollowTheSeededGeneratorAndEmptySlotsFallBack) {
    Terrain many(1, 3);
    const Vector3Int cells[] = {{0, 0, 0}, {7, -3, 0}, {-20, 11, 0}, {1000, 1000, 0}};
    for (const Vector3Int& c : cells) {
        // Repeats the draw GetTile is expected to make: seed by cell, then take one value. The
        // cast keeps the bits of a negative seed, so -1 becomes 4294967295.
        engine::Random::InitState(static_cast<uint32_t>(XTerrainTile::VariantSeed(c.x, c.y)));
        // A value of 0.5 gives 1.5 and so slot 1; a value of exactly 1 would give 3, past the last
        // slot, hence the limit of 2.
        const int expected = std::min(2, static_cast<int>(std::floor(engine::Random::Value() * 3)));
        engine::TileBase* first = many.tile->GetTile(7, c);
        EXPECT_EQ(first, many.Rule(7, expected));
        EXPECT_EQ(many.tile->GetTile(7, c), first);  // the same cell, the same variant
    }
    // Out of range, a rule with an empty slot chosen, a single sub-tile.
    EXPECT_EQ(many.tile->GetTile(16, {0, 0, 0}), nullptr);
    EXPECT_EQ(many.tile->GetTile(-1, {0, 0, 0}), nullptr);
    // Only slot 0 is filled again, with a tile borrowed from rule 4, so every cell must get that
    // tile even when its draw lands on an empty slot.
    for (auto& slot : many.tile->m_TilingRules[3].m_SubTiles) slot = engine::Ref<engine::TileBase>();
    many.tile->m_TilingRules[3].m_SubTiles[0] = many.Rule(4, 0);
    for (const Vector3Int& c : cells) EXPECT_EQ(many.tile->GetTile(3, c), many.Rule(4, 0));
    EXPECT_EQ(a.tile->GetTile(5, {123, 456, 0}), a.Rule(5));
}

// Code that changes m_TilingRules after a lookup must call ResetCache, or GetTileIndex goes on
// answering from the old rules.
TEST_F(TerrainTest, TileIndexIsCachedUntilReset) {
    EXPECT_EQ(a.tile->GetTileIndex(a.Rule(6)), 6);
    EXPECT_EQ(a.tile->GetTileIndex(nullptr), -1);
    EXPECT_EQ(a.tile->GetTileIndex(b.Rule(6)), -1);
    a.tile->m_TilingRules[6].m_SubTiles[0] = b.Rule(6);
    EXPECT_EQ(a.tile->GetTileIndex(b.Rule(6)), -1);  // cached
    a.tile->ResetCache();
    EXPECT_EQ(a.tile->GetTileIndex(b.Rule(6)), 6);
}

namespace {

// An asset source of sprites and tiles kept in memory.
struct MemoryContext : engine::AssetLoadContext {
    std::map<std::string, std::unique_ptr<engine::Asset>> assets;
    std::string name = "terrain";
    engine::Asset* Load(const std::string& path, engine::AssetType type) override {
        auto it = assets.find(path);
        if (it == assets.end() || (type != engine::AssetType::Any && it->second->GetAssetType() != type)) return nullptr;
        return it->second.get();
    }
    const std::string& GetSourceName() const override { return name; }
};

}  // namespace

TEST_F(TerrainTest, AssetLoadsRulesAndRefusesDamage) {
    MemoryContext ctx;
    ctx.assets["Assets/a.tile"] = std::make_unique<engine::Tile>("Assets/a.tile");
    ctx.assets["Assets/b.tile"] = std::make_unique<engine::Tile>("Assets/b.tile");
    auto asset = engine::detail::CreateAsset(engine::AssetType::TerrainTile, "Assets/land.terraintile",
                                             R"({"userData": 3, "rules": [["Assets/a.tile"], ["Assets/a.tile", null, "Assets/b.tile"]]})",
                                             ctx);
    auto* terrain = dynamic_cast<XTerrainTile*>(asset.get());
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->m_UserData, 3);
    ASSERT_EQ(terrain->m_TilingRules.size(), 2u);
    // The null entry keeps its place as an empty slot, so the rule has three slots and not two.
    EXPECT_EQ(terrain->m_TilingRules[1].m_SubTiles.size(), 3u);
    // b.tile is used by the second rule alone, so its index is unambiguous; a.tile appears in
    // both.
    EXPECT_EQ(terrain->GetTileIndex(static_cast<engine::TileBase*>(ctx.assets["Assets/b.tile"].get())), 1);
    EXPECT_EQ(engine::AssetTypeFromExtension(".terraintile"), engine::AssetType::TerrainTile);

    // Each text breaks one thing: the root type, an integer that is fractional or needs more than
    // 32 bits (4294967296 is 2 to the 32nd), the nesting of the rules, a tile the context lacks,
    // too many rules, a key that does not belong, or JSON cut short.
    const char* damaged[] = {
        "[1]",
        R"({"userData": 1.5})",
        R"({"userData": 4294967296})",
        R"({"rules": {}})",
        R"({"rules": [3]})",
        R"({"rules": [[4]]})",
        R"({"rules": [["Assets/missing.tile"]]})",
        R"({"rules": [[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[],[]]})",
        R"({"sprite": "Assets/a.tile"})",
        "{\"rules\": [",
    };
    for (const char* text : damaged)
        EXPECT_THROW(engine::detail::CreateAsset(engine::AssetType::TerrainTile, "Assets/bad.terraintile", text, ctx), engine::Error)
            << text;
}
