/*
 * Checks the registry that maps a tilemap tag and a tile type to a tile asset, and the small heat
 * model of a map cell. Registration only records a path and its settings; the asset is loaded when
 * a tile is first asked for, then held by the entry. The tests put tiles into a MemoryProvider
 * under the registered paths and compare the pointers that come back. Problems with a tile show up
 * as a null result, a log entry or both, so the captured log is checked next to the results.
 */
#include <gtest/gtest.h>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetObject.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/Terrain/XTerrainTile.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "engine/base/Error.h"
#include "engine/core/LogCapture.h"
#include "engine/tilemap/RuleTile.h"
#include "engine/tilemap/Tile.h"

using VIror::MainSceneMgr;

// Gives each test a fresh registry and asset manager, both of them singletons, with tiles served
// from memory.
class MainSceneMgrTest : public testing_support::EngineTest {
protected:
    std::shared_ptr<testing_support::MemoryProvider> provider;
    // Owned by the singleton, and valid only until TearDown destroys it.
    MainSceneMgr* mgr = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        VIror::AssetManager::DestoryInstance();
        MainSceneMgr::DestoryInstance();
        provider = std::make_shared<testing_support::MemoryProvider>();
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
        mgr = MainSceneMgr::Instance();
    }
    // The registry goes first because its entries hold asset objects that come from the asset
    // manager.
    void TearDown() override {
        MainSceneMgr::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
        EngineTest::TearDown();
    }
};

TEST_F(MainSceneMgrTest, NamesAndDictionaries) {
    EXPECT_EQ(mgr->GetTilemapNameWithTag(16), "Ground/Road");
    EXPECT_EQ(mgr->GetTilemapNameWithTag(MainSceneMgr::UnlockTag), "Unlock");
    // A tag without a name of its own is answered with its number as text.
    EXPECT_EQ(mgr->GetTilemapNameWithTag(1024), "1024");
    EXPECT_EQ(mgr->GetTerrainCode(), 7);
    // One dictionary for the three terrain tags and snow.
    mgr->AddTerrainConfig(3, "Assets/t3");
    const auto entry = mgr->GetTileRes(MainSceneMgr::TerrainLandTag, 3);
    // Without this stop, a failed lookup would let the loop below pass by comparing null with
    // null.
    ASSERT_NE(entry, nullptr);
    for (int tag : {MainSceneMgr::SnowTag, MainSceneMgr::TerrainWaterTag, MainSceneMgr::TerrainCanalTag})
        EXPECT_EQ(mgr->GetTileRes(tag, 3), entry);
    EXPECT_EQ(mgr->GetTilemapRes(MainSceneMgr::PreviewTag), nullptr);
    // Fog has a dictionary with nothing in it yet, which is not the same as PreviewTag above,
    // which has none.
    EXPECT_NE(mgr->GetTilemapRes(MainSceneMgr::FogTag), nullptr);
}

TEST_F(MainSceneMgrTest, RegistrationsCarryTheirConfiguration) {
    mgr->AddRoadConfig(2, "Assets/road2");
    auto road = mgr->GetTileRes(MainSceneMgr::RoadTag, 2);
    // AddRoadConfig leaves the tilemap code at 0, whereas AddTileCondfig below stores the tag in
    // it.
    EXPECT_EQ(road->tilemapCode, 0);
    EXPECT_EQ(road->excluCode, 0);
    EXPECT_TRUE(road->fConfig.empty());
    const std::vector<int> exclu = {MainSceneMgr::RoadTag, MainSceneMgr::WallTag};
    mgr->AddTileCondfig(MainSceneMgr::FogTag, 1, "Assets/fog1", &exclu, {0.5f, 2}, {"a"});
    auto fog = mgr->GetTileRes(MainSceneMgr::FogTag, 1);
    EXPECT_EQ(fog->tilemapCode, MainSceneMgr::FogTag);
    // The exclusion tags are joined as bits: 16 for road and 32 for wall make 48.
    EXPECT_EQ(fog->excluCode, 48);
    EXPECT_EQ(fog->fConfig, (std::vector<float>{0.5f, 2}));
    EXPECT_EQ(fog->strConfig, (std::vector<std::string>{"a"}));
    // A null exclusion list counts as empty; a tag without a dictionary is ignored.
    mgr->AddTileCondfig(MainSceneMgr::BlockTag, 1, "Assets/b1", nullptr, {}, {});
    EXPECT_EQ(mgr->GetTileRes(MainSceneMgr::BlockTag, 1)->excluCode, 0);
    mgr->AddTileCondfig(MainSceneMgr::PreviewTag, 1, "Assets/p1", &exclu, {}, {});
    EXPECT_EQ(mgr->GetTileRes(MainSceneMgr::PreviewTag, 1), nullptr);
    // A duplicate type throws and keeps the first entry.
    EXPECT_THROW(mgr->AddRoadConfig(2, "Assets/other"), engine::Error);
    EXPECT_EQ(mgr->GetTileRes(MainSceneMgr::RoadTag, 2)->path, "Assets/road2");
}

// A tile's m_UserData is expected to equal the type it is registered under, and the typed getters
// also check its class. The entries below break these rules one at a time.
TEST_F(MainSceneMgrTest, TilesLoadOnceAndAreTypeChecked) {
    // Add returns the pointer to the stored tile, so the checks can ask for this very object.
    auto* rule = provider->Add("Assets/road3", std::make_unique<engine::RuleTile>("Assets/road3"));
    rule->m_UserData = 3;
    provider->Add("Assets/plain", std::make_unique<engine::Tile>("Assets/plain"));
    auto* terrain = provider->Add("Assets/land4", std::make_unique<VIror::XTerrainTile>("Assets/land4"));
    terrain->m_UserData = 4;
    mgr->AddRoadConfig(3, "Assets/road3");
    mgr->AddRoadConfig(4, "Assets/plain");
    mgr->AddTerrainConfig(4, "Assets/land4");
    mgr->AddTerrainConfig(5, "Assets/land4");  // registered under another type
    // The path has no asset yet; it is added further down to try the load again.
    mgr->AddWallConfig(1, "Assets/missing");

    engine::LogCapture log;
    EXPECT_EQ(mgr->GetRoadTile(3), rule);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
    const auto res = mgr->GetTileRes(MainSceneMgr::RoadTag, 3);
    ASSERT_NE(res->assetObject, nullptr);
    // Taken after the first request, so that a second claim by the next GetTile would show as a
    // higher count.
    const int claims = res->assetObject->GetRefCount();
    EXPECT_EQ(mgr->GetTile(MainSceneMgr::RoadTag, 3), rule);
    EXPECT_EQ(res->assetObject->GetRefCount(), claims);  // loaded once, claimed once

    // Any class through GetTile for a non-terrain tag; the road getter checks the class.
    EXPECT_NE(mgr->GetTile(MainSceneMgr::RoadTag, 4), nullptr);
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
    // The entry is already loaded and GetTile has just answered it, so this null comes from the
    // class check alone.
    EXPECT_EQ(mgr->GetRoadTile(4), nullptr);
    EXPECT_TRUE(log.Contains("GetRoadTile type:4"));

    EXPECT_EQ(mgr->GetTerrainTile(4), terrain);
    EXPECT_EQ(mgr->GetTile(MainSceneMgr::SnowTag, 4), terrain);
    // Emptied so that the messages looked for next can only come from the requests that follow.
    log.Clear();
    EXPECT_EQ(mgr->GetTile(MainSceneMgr::TerrainWaterTag, 5), terrain);  // answered, but logged
    // The text is tag and type: tag 1 for terrain water and type 5, while the tile itself says 4.
    EXPECT_TRUE(log.Contains("GetTile type:1-5"));
    EXPECT_EQ(mgr->GetTerrainTile(5), terrain);
    EXPECT_TRUE(log.Contains("GetTerrainTile type:5"));

    // A failed load is retried on the next request.
    log.Clear();
    EXPECT_EQ(mgr->GetWallTile(1), nullptr);
    EXPECT_TRUE(log.Contains("GetWallTile type:1"));
    // A failed load leaves the entry without an asset object, and this is what makes the next
    // request load again instead of repeating the failure.
    EXPECT_EQ(mgr->GetTileRes(MainSceneMgr::WallTag, 1)->assetObject, nullptr);
    auto* wall = provider->Add("Assets/missing", std::make_unique<engine::RuleTile>("Assets/missing"));
    wall->m_UserData = 1;
    EXPECT_EQ(mgr->GetWallTile(1), wall);
    // Nothing registered: null without a log.
    log.Clear();
    EXPECT_EQ(mgr->GetTile(MainSceneMgr::RoadTag, 99), nullptr);
    EXPECT_EQ(mgr->GetTile(MainSceneMgr::EnvirTag, 1), nullptr);
    EXPECT_EQ(log.Entries().size(), 0u);
}

// Safety is 100 - 3.75 * |degree - 4|, held at 0 from below. At 30 that is 100 - 97.5 = 2.5; at
// 30.67 it would be about -0.01 and becomes 0. The fall is the same on the cold side, as -22
// shows.
TEST(MCSafety, FallsOffLinearlyFromTheReferenceWarmth) {
    struct Case {
        float degree, safety;
    };
    const Case cases[] = {{4, 100}, {0, 85}, {8, 85}, {30, 2.5f}, {30.67f, 0}, {40, 0}, {-22.67f, 0}, {-22, 2.5f}};
    for (const Case& c : cases) {
        VIror::MapCell cell(1, 2, c.degree, 0.5f);
        EXPECT_NEAR(cell.GetMapCellSafety(), c.safety, 1e-3f) << c.degree;
        // Read after the getter: the cell's Safety record has to carry the same number.
        EXPECT_NEAR(cell.Safety->curValue, c.safety, 1e-3f);
    }
}

// The lock stops both ways of changing the degree, the direct set and the heat from a neighbour,
// and clearing it lets SetDegree work again at once.
TEST(MapCell, LockedCellsKeepTheirDegree) {
    VIror::MapCell cell(3, 4, 10, 0.5f), nei(4, 4, 8, 0.25f);
    cell.heatConduction(nei, 2);
    EXPECT_FLOAT_EQ(cell.degree, 14);
    cell.bLockDegree = true;
    cell.SetDegree(1);
    cell.heatConduction(nei, 2);
    EXPECT_FLOAT_EQ(cell.degree, 14);
    cell.bLockDegree = false;
    cell.SetDegree(1);
    EXPECT_FLOAT_EQ(cell.degree, 1);
    cell.AttachTilemapTag(16 | 64);
    cell.DetachTilemapTag(16);
    // Tags are bits that can be attached together and removed singly: 16 | 64 is 80, and taking
    // out 16 leaves 64.
    EXPECT_EQ(cell.TilemapTag, 64);
}
