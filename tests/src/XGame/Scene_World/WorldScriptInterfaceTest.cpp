// The world map's classes as the scripts see them: the trade data's maps as tables keyed by config
// id, a road painted from a script, the camera's stop event by the name scripts read.
#include <gtest/gtest.h>

#include "../../VIror/Lua/LuaFixture.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "XGame/Scene_World/TradeDataBlock.h"
#include "XGame/Scene_World/TradeRoadPath.h"
#include "common/WorldSceneData.h"
#include "engine/core/GameObject.h"
#include "engine/lua/LuaEnv.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

// Adds nothing of its own; Env, Global and Errors are inherited from LuaHostTest.
class WorldScriptInterface : public LuaHostTest {};

TEST_F(WorldScriptInterface, ScriptsReadTheTradeDataAndPaintARoad) {
    // This reset is static and concerns state that outlives a single path, so it runs at both ends
    // of the test to keep the cells painted here apart from those of other tests.
    VIror::TradeRoadPath::ResetShareCellRefForTests();
    auto scene = testing_support::WorldSceneData::Empty(0, 0, 4, 4);
    const std::string sceneBytes = scene.Bytes();
    VIror::XBinaryReader blockReader(std::vector<uint8_t>(sceneBytes.begin(), sceneBytes.end()));
    auto block = std::make_shared<VIror::SceneBlock>();
    // The scene block has to be loaded first, since the trade data's LoadBlock takes it as an
    // argument.
    block->LoadBlock(blockReader);
    testing_support::TradeData data;
    data.cities = {{7, 2, 3, {{0, 0, 2, 1}}}};
    // Road 40 has three cells, which is why the script counts 3 and the tilemap ends with three
    // used tiles.
    data.roads = {{40, {{0, 1}, {1, 1}, {2, 1}}}};
    auto trade = std::make_shared<VIror::TradeDataBlock>();
    const std::string tradeBytes = data.Bytes();
    VIror::XBinaryReader reader(std::vector<uint8_t>(tradeBytes.begin(), tradeBytes.end()));
    ASSERT_TRUE(trade->LoadBlock(block, reader));

    auto* map = engine::GameObject::Create("Roads")->AddComponent<engine::Tilemap>();
    engine::Tile stone("stone");
    Env()->SetGlobal("trade", trade);
    Env()->SetGlobal("map", map);
    Env()->SetGlobal("stone", static_cast<engine::TileBase*>(&stone));
    // The object stays inactive until the path has its tilemap, tile and cells, so that activating
    // it enables a path with everything it needs to paint.
    Env()->DoString(R"(
        local road = trade.roadInfoList[40]
        cells = road.cellList.Count
        cityY = trade.cityInfoList[7].y
        missing = trade.roadInfoList[41] == nil
        local go = engine.GameObject("Road")
        go:SetActive(false)
        local path = go:AddComponent(VIror.TradeRoadPath)
        path.Tilemap = map
        path.RoadTile = stone
        path.CellList = road.cellList
        go:SetActive(true)
        trade:SetRoadData(40, 5)
        stopName = VIror.TradeCameraMove.CameraMoveStop
    )", "world");
    EXPECT_EQ(Global<int>("cells"), 3);
    EXPECT_EQ(Global<int>("cityY"), 3);
    EXPECT_TRUE(Global<bool>("missing"));
    EXPECT_EQ(Global<std::string>("stopName"), "CameraMoveStop");
    EXPECT_EQ(map->GetUsedTilesCount(), 3);
    // The value 5 was set by road id but is read by cell index; (2, 1) is the last cell of road
    // 40.
    EXPECT_EQ(trade->GetRoadData(block->GetIndexFromPosition({2, 1, 0})), 5);
    EXPECT_EQ(Errors(), 0u) << ErrorText();
    VIror::TradeRoadPath::ResetShareCellRefForTests();
}
