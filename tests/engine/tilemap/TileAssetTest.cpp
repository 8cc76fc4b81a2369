/*
 * Writes small bundles in memory and loads sprites, tiles and rule tiles from the JSON inside
 * them. Sound assets must carry the values of their documents, fall back to defaults for what is
 * left out, and share one sprite object between the tiles that name it. Damaged ones must come
 * back as null with exactly one logged error, while the bundle around them still loads.
 */
#include <gmock/gmock.h>

#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/render/Sprite.h"
#include "engine/tilemap/RuleTile.h"
#include "engine/tilemap/Tile.h"

using engine::AssetType;
using testing_support::TestAsset;

class TileAsset : public testing_support::EngineTest {
protected:
    // The same name goes into the written bundle and the load, and error messages quote it. The
    // result is not checked here, so a test asserts it is not null before use and unloads it at
    // the end.
    engine::AssetBundle* Load(const std::string& name, const std::vector<TestAsset>& assets) {
        return engine::AssetBundle::LoadFromMemory(testing_support::WriteBundle(name, assets), name);
    }
};

TEST_F(TileAsset, TilesAndSpritesLoadFromABundle) {
    // The atlas image is left out on purpose of the list: the sprite loads all the same and
    // answers the texture's path.
    auto* bundle = Load("art/tiles", {
        {"Assets/Art/grass.sprite", R"({"texture": "Assets/Art/atlas.png", "rect": [0, 0, 100, 50], "pivot": [0.5, 0]})",
         AssetType::Sprite},
        {"Assets/Art/grass.tile", R"({"sprite": "Assets/Art/grass.sprite", "color": [1, 0.5, 0.5, 1]})", AssetType::Tile},
        {"Assets/Art/road.tile", R"({"defaultSprite": "Assets/Art/grass.sprite", "userData": 12})", AssetType::RuleTile},
        {"Assets/Art/empty.tile", "{}", AssetType::Tile},
    });
    ASSERT_NE(bundle, nullptr);
    auto* sprite = bundle->LoadAsset<engine::Sprite>("Assets/Art/grass.sprite");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexturePath(), "Assets/Art/atlas.png");
    EXPECT_EQ(sprite->GetRect(), (engine::Rect{0, 0, 100, 50}));
    // A pivot at height 0 puts the sprite's origin on its bottom edge, so the bounds start at 0.
    EXPECT_FLOAT_EQ(sprite->GetBounds().Min().y, 0.0f);
    // No pixelsPerUnit is given, and 100 pixels come out as 1 unit, so the default is 100.
    EXPECT_FLOAT_EQ(sprite->GetBounds().Size().x, 1.0f);

    auto* tile = bundle->LoadAsset<engine::Tile>("Assets/Art/grass.tile");
    ASSERT_NE(tile, nullptr);
    // The same pointer as the direct load above, so naming a sprite in a tile does not create
    // another one.
    EXPECT_EQ(tile->GetSprite(), sprite);
    EXPECT_EQ(tile->GetColor(), (engine::Color{1, 0.5f, 0.5f, 1}));
    auto* rule = bundle->LoadAsset<engine::RuleTile>("Assets/Art/road.tile");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->m_UserData, 12);
    // The tile has no rules, so an arbitrary cell gets the default sprite.
    EXPECT_EQ(rule->GetSprite({3, 4, 0}), sprite);
    // An empty object is a valid tile without a sprite, not a damaged one.
    auto* empty = bundle->LoadAsset<engine::Tile>("Assets/Art/empty.tile");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetSprite(), nullptr);
    bundle->Unload(true);
}

TEST_F(TileAsset, DamagedAssetsLoadAsNullWithAnError) {
    struct Case {
        TestAsset asset;
        const char* fragment;
    };
    // The three long rows open 100000 brackets, which must be refused at the depth limit of 256
    // before recursion can exhaust the stack. 99999999999 is a whole number but exceeds
    // 2147483647, the largest 32-bit value.
    const std::vector<Case> cases = {
        {{"Assets/a.sprite", "not json", AssetType::Sprite}, "sprite 'Assets/a.sprite': not valid JSON"},
        {{"Assets/a2.sprite", "[3]", AssetType::Sprite}, "not a JSON object"},
        {{"Assets/b.sprite", R"({"pivot": [0, 0]})", AssetType::Sprite}, "'rect' is missing"},
        {{"Assets/c.sprite", R"({"rect": [0, 0, -1, 5]})", AssetType::Sprite}, "negative size"},
        {{"Assets/d.sprite", R"({"rect": [0, 0, 1, 1], "pixelsPerUnit": 0})", AssetType::Sprite}, "pixelsPerUnit"},
        {{"Assets/e.tile", R"({"sprite": "Assets/missing.sprite"})", AssetType::Tile}, "is not in bundle 'art/bad'"},
        {{"Assets/f.tile", R"({"color": [1, 1]})", AssetType::Tile}, "'color' must be 4 numbers"},
        {{"Assets/g.tile", R"({"userData": 1.5})", AssetType::RuleTile}, "'userData' must be a 32-bit integer"},
        {{"Assets/h.tile", R"({"userData": 99999999999})", AssetType::RuleTile}, "32-bit integer"},
        {{"Assets/i.sprite", R"({"rect": )" + std::string(100000, '['), AssetType::Sprite},
         "sprite 'Assets/i.sprite': nested deeper than 256 levels"},
        {{"Assets/j.tile", R"({"sprite": )" + std::string(100000, '['), AssetType::Tile}, "nested deeper than 256"},
        {{"Assets/k.tile", R"({"userData": )" + std::string(100000, '['), AssetType::RuleTile}, "nested deeper than 256"},
    };
    // All cases share one bundle, so their paths must differ, and one damaged asset must not keep
    // the others from being looked up.
    std::vector<TestAsset> assets;
    for (auto& c : cases) assets.push_back(c.asset);
    auto* bundle = Load("art/bad", assets);
    ASSERT_NE(bundle, nullptr);
    for (auto& c : cases) {
        // A fresh capture for each case, so an error from an earlier one cannot add to the count.
        engine::LogCapture log;
        EXPECT_EQ(bundle->LoadAsset(c.asset.path, c.asset.type), nullptr) << c.asset.path;
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << c.asset.path;
        EXPECT_TRUE(log.Contains(c.fragment)) << c.asset.path << ": " << (log.Entries().empty() ? "" : log.Entries()[0].message);
    }
    bundle->Unload(true);
}
