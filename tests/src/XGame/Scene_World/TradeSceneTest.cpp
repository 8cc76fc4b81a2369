/*
 * Checks how a trade scene loads its two data files, and how it answers whether a list of cells is
 * fully explored. MakeWorld writes the given bytes under the scene's name and loads the scene; the
 * tests then look at the scene block, the path finder and the trade data. Trade data depends on
 * the scene block, so a missing or damaged scene file leaves both null, while damaged trade data
 * leaves the block in place.
 */
#include <gtest/gtest.h>

#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "WorldSceneFixture.h"
#include "XGame/Scene_World/TradeDataBlock.h"
#include "engine/core/LogCapture.h"

using engine::Vector3Int;
using testing_support::TradeData;
using testing_support::WorldSceneData;
using Section = WorldSceneData::Section;

namespace {

// Covers x -4 to 5 and y -2 to 3, 60 cells. The blocked cell (0, 0) has index (0 + 2) * 10 + (0 +
// 4) = 24.
WorldSceneData Scene() {
    auto d = WorldSceneData::Empty(-4, -2, 10, 6);
    d.sections = {{0}, {5, 0, 0, 3, 3, 1}, {0}};
    d.block[d.Index(0, 0)] = 1;
    return d;
}

TradeData Trade() {
    TradeData t;
    t.cities = {{1, 0, 0, {{0, 0, 1, 1}}}};
    t.roads = {{10, {{-4, -2}, {-3, -2}}}};
    return t;
}

class TradeSceneTest : public testing_support::WorldSceneTest {};

}  // namespace

TEST_F(TradeSceneTest, ReadsItsLayeredSceneDataAndItsTradeData) {
    MakeWorld(Scene(), Trade());
    const VIror::SceneBlock* block = world->GetSceneBlock();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->GetStartPosition(), Vector3Int(-4, -2, 0));
    EXPECT_EQ(block->GetSize(), Vector3Int(10, 6, 0));
    EXPECT_EQ(block->GetRawData({0, 0, 0}), 1);
    EXPECT_EQ(world->GetAstartFinder()->GetLayer(), block->GetBlockData()) << "the finder keeps the bytes by reference";
    ASSERT_NE(world->GetTradeDataBlock(), nullptr);
    EXPECT_EQ(world->GetTradeDataBlock()->roadInfoList.size(), 1u);
    EXPECT_EQ(world->GetTradeDataBlock()->GetSceneBlock().get(), block);
}

// A null pointer gives the world no such file; either one missing is enough to have no trade data.
TEST_F(TradeSceneTest, WithoutTradeDataOrBlockThereIsNoTradeData) {
    const std::string scene = Scene().Bytes(), trade = Trade().Bytes();
    EXPECT_EQ(MakeWorld(&scene, nullptr, "NoTrade")->GetTradeDataBlock(), nullptr);
    EXPECT_EQ(MakeWorld(nullptr, &trade, "NoScene")->GetTradeDataBlock(), nullptr);
}

TEST_F(TradeSceneTest, DamagedFilesLogOneErrorNamingTheAsset) {
    const std::string trade = Trade().Bytes(), scene = Scene().Bytes();
    const std::string cutScene = scene.substr(0, scene.size() - 3), cutTrade = trade.substr(0, trade.size() - 5);
    {
        engine::LogCapture log;
        MakeWorld(&cutScene, &trade, "CutScene");
        // Just one error: the intact trade file adds none of its own when the block is missing.
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
        EXPECT_TRUE(log.Contains("Assets/Scenes/CutSceneData.bytes"));
        EXPECT_EQ(world->GetSceneBlock(), nullptr);
        EXPECT_EQ(world->GetTradeDataBlock(), nullptr);
    }
    {
        engine::LogCapture log;
        MakeWorld(&scene, &cutTrade, "CutTrade");
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
        EXPECT_TRUE(log.Contains("Assets/Scenes/CutTradeTrade.bytes"));
        EXPECT_NE(world->GetSceneBlock(), nullptr);
        EXPECT_EQ(world->GetTradeDataBlock(), nullptr);
    }
}

// The call goes to one scene and names another, so the result shows whose flags are read.
TEST_F(TradeSceneTest, RegionAllExploredAsksTheGivenScene) {
    auto* other = MakeWorld(Scene(), Trade(), "Other");
    auto* asked = MakeWorld(Scene(), Trade(), "Asked");
    auto flag = [&](std::vector<Vector3Int> cells) {
        std::vector<int> list;
        for (auto c : cells) list.push_back(asked->GetSceneBlock()->GetIndexFromPosition(c));
        asked->GetTradeDataBlock()->SetExploredData(list);
    };
    // Indexes 0, 24 and 59, the first and last cell among them. The blocked cell (0, 0) can be
    // flagged like the others.
    const std::vector<Vector3Int> region = {{-4, -2, 0}, {0, 0, 0}, {5, 3, 0}};
    EXPECT_FALSE(other->GetRegionAllExplored(asked, region)) << "before any explored flag";
    flag({{-4, -2, 0}, {0, 0, 0}});
    EXPECT_FALSE(other->GetRegionAllExplored(asked, region)) << "one cell unflagged";
    flag({{5, 3, 0}});
    struct Case {
        const char* name;
        VIror::TradeScene* scene;
        std::vector<Vector3Int> cells;
        bool expected;
    };
    // Index -1 comes from (-5, -2) and 60, one past the end, from (-4, 4). The cell (6, -3) gives
    // -1 * 10 + 10 = 0, which is flagged, so the answer is true.
    const Case cases[] = {
        {"all flagged", asked, region, true},
        {"flags of the other scene", other, region, false},
        {"empty list", asked, {}, false},
        {"null scene", nullptr, region, false},
        {"negative index", asked, {{-5, -2, 0}}, false},
        {"index past the buffer", asked, {{-4, 4, 0}}, false},
        // Without a range test (5 past the row's end) the index wraps into the next row.
        {"index of a cell east of the block", asked, {{6, -3, 0}}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(other->GetRegionAllExplored(c.scene, c.cells), c.expected) << c.name;
}
