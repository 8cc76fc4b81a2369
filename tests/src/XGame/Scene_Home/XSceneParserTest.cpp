// The scene layer edits: commits of changed-cell lists onto the live layers, tiles and map cells,
// restores, fog and snow groups, JSON layer contents, and what a damaged list or a scene without
// layers does.
#include <gtest/gtest.h>

#include "HomeEditFixture.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "XGame/Scene_Home/XSceneParser.h"
#include "engine/core/LogCapture.h"

using VIror::MainSceneMgr, VIror::XSceneParser;

// Gives each test an edit scene with its layers present. The tests read and write the live road
// bytes directly and compare them with the tiles and map cells that XSceneParser changes.
class XSceneParserTest : public testing_support::HomeEditTest {
public:
    void SetUp() override {
        HomeEditTest::SetUp();
        MakeEditHome();
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use Block()
        // without checking it.
        ASSERT_NE(Block(), nullptr);
    }
    // Dereferences the road layer unchecked, so it suits only scenes made with layers;
    // GetRoadData() is null after MakeEditHome(false).
    uint8_t RoadAt(int x, int y) const { return (*Block()->GetRoadData())[static_cast<size_t>(Index(x, y))]; }
};

TEST_F(XSceneParserTest, ChangeWritesBytesTilesAndMapCellsPairByPair) {
    // Each list is a flat run of index, value pairs applied in order. at23 is the byte expected at
    // cell (2, 3) afterwards, and tile23 tells whether the road tile is drawn there.
    struct Case {
        const char* what;
        std::vector<int> list;
        uint8_t at23;
        bool tile23;
    } cases[] = {
        {"empty list", {}, 0, false},
        {"one pair", {Index(2, 3), 1}, 1, true},
        {"later pair wins", {Index(2, 3), 1, Index(2, 3), 0}, 0, false},
        {"low byte: 257 is 1", {Index(2, 3), 257}, 1, true},
        {"negative and past-the-end indices skipped", {-1, 1, 400, 1, 10000, 1}, 0, false},
    };
    for (const auto& c : cases) {
        (*Block()->GetRoadData())[static_cast<size_t>(Index(2, 3))] = 0;
        // Byte and tile are both reset, so that no case passes on what the one before it left.
        Map(MainSceneMgr::RoadTag)->ClearAllTiles();
        XSceneParser::ChangeSceneRoad(home, c.list);
        EXPECT_EQ(RoadAt(2, 3), c.at23) << c.what;
        EXPECT_EQ(Map(MainSceneMgr::RoadTag)->GetTile({2, 3, 0}) == road1, c.tile23) << c.what;
    }
    // The map cell takes the road tag's bits with a road and loses them with 0.
    XSceneParser::ChangeSceneRoad(home, {Index(4, 4), 1});
    // The same cell is looked at again after the road is removed, so the tag bits have to change
    // in the existing cell.
    auto cell = home->GetMCMgr()->GetMapCell(4, 4);
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(cell->TilemapTag & MainSceneMgr::RoadTag, 0);
    XSceneParser::ChangeSceneRoad(home, {Index(4, 4), 0});
    EXPECT_EQ(cell->TilemapTag & MainSceneMgr::RoadTag, 0);
}

// A restore list holds bare indices, not pairs. The live byte decides: (1, 1) has 1 and gets its
// tile, (2, 2) has 0 and loses the one drawn by hand. The indices -5 and 999 are skipped, and the
// bytes are only read.
TEST_F(XSceneParserTest, RestoreRedrawsFromTheLiveLayerOnly) {
    (*Block()->GetRoadData())[static_cast<size_t>(Index(1, 1))] = 1;
    Map(MainSceneMgr::RoadTag)->SetTile({2, 2, 0}, road1);  // drawn by a dropped edit; live byte 0
    XSceneParser::RestoreSceneRoad(home, {Index(1, 1), Index(2, 2), -5, 999});
    EXPECT_EQ(Map(MainSceneMgr::RoadTag)->GetTile({1, 1, 0}), road1);
    EXPECT_EQ(Map(MainSceneMgr::RoadTag)->GetTile({2, 2, 0}), nullptr);
    EXPECT_EQ(RoadAt(2, 2), 0);
}

TEST_F(XSceneParserTest, JsonLayerContentsRoundTripAndDamageChangesNothing) {
    // A whole number written as 1.0 is accepted as 1, whereas 1.5 in the table below is refused.
    XSceneParser::LoadSceneRoad(home, "[" + std::to_string(Index(5, 6)) + ", 1, " + std::to_string(Index(7, 8)) + ", 1.0]");
    EXPECT_EQ(RoadAt(5, 6), 1);
    EXPECT_EQ(RoadAt(7, 8), 1);
    struct Case {
        const char* text;
        // Only a flat array of whole numbers that fit an int parses; 3000000000 is above
        // 2147483647. An empty array is valid, but an empty text is not.
        bool parses;
    } cases[] = {
        {"[]", true},          {"[1, 2, -3]", true}, {"{}", false},        {"[1, 2", false},     {"[1.5]", false},
        {"[\"1\"]", false},    {"[3000000000]", false}, {"", false},       {"[[1]]", false},     {"{\"a{0}\": 1}", false},
    };
    for (const auto& c : cases) {
        // A new capture per case keeps the counts apart: one error for a refused text, none for a
        // good one.
        engine::LogCapture log;
        EXPECT_EQ(XSceneParser::ParseJson(c.text).has_value(), c.parses) << c.text;
        EXPECT_EQ(log.Count(engine::LogType::Error), c.parses ? 0u : 1u) << c.text;
    }
    EXPECT_EQ(*XSceneParser::ParseJson("[1, 2, -3]"), (std::vector<int>{1, 2, -3}));
    engine::LogCapture log;
    // The pair before the damage is valid, yet it must not be applied: the text has to parse as a
    // whole before a cell changes.
    XSceneParser::LoadSceneRoad(home, "[" + std::to_string(Index(9, 9)) + ", 1, oops]");
    EXPECT_EQ(RoadAt(9, 9), 0);
}

TEST_F(XSceneParserTest, IncompleteTrailingPairsAndGroupsAreIgnoredWithOneWarning) {
    engine::LogCapture log;
    // Index(3, 4) has no value after it, so only the first pair is written.
    XSceneParser::ChangeSceneRoad(home, {Index(1, 2), 1, Index(3, 4)});
    EXPECT_EQ(RoadAt(1, 2), 1);
    EXPECT_EQ(RoadAt(3, 4), 0);
    // Fog lists come in groups of four, with the tile type second and x, y last. Seven numbers
    // make one group, type 1 at (5, 5), and three left over. Each of the two calls warns once,
    // which gives the 2 below.
    XSceneParser::ChangeSceneFog(home, {0, 1, 5, 5, 1, 1, 6});
    EXPECT_EQ(Map(MainSceneMgr::FogTag)->GetTile({5, 5, 0}), reg->GetTile(MainSceneMgr::FogTag, 1));
    EXPECT_EQ(log.Count(engine::LogType::Warning), 2u);
}

TEST_F(XSceneParserTest, FogAndSnowPlaceTilesInsideTheBlockOnly) {
    // The middle group lies off the block at x = 30. It is skipped alone, and the type 0 group
    // after it is still placed.
    XSceneParser::ChangeSceneFog(home, {0, 1, 3, 3, 0, 1, 30, 3, 0, 0, 4, 4});
    EXPECT_EQ(Map(MainSceneMgr::FogTag)->GetTile({3, 3, 0}), reg->GetTile(MainSceneMgr::FogTag, 1));
    EXPECT_EQ(Map(MainSceneMgr::FogTag)->GetTile({30, 3, 0}), nullptr);  // off the block: skipped
    EXPECT_EQ(Map(MainSceneMgr::FogTag)->GetTile({4, 4, 0}), reg->GetTile(MainSceneMgr::FogTag, 0));

    // A snow type excluded on a road cell draws the type-0 snow tile instead.
    Rule("Assets/snow1", 1);
    Rule("Assets/snow0", 0);
    const std::vector<int> exclu = {MainSceneMgr::RoadTag};
    reg->AddTileCondfig(MainSceneMgr::SnowTag, 11, "Assets/snow1", &exclu, {}, {});
    reg->AddTileCondfig(MainSceneMgr::SnowTag, 0, "Assets/snow0", nullptr, {}, {});
    // The road goes down before the snow, because the exclusion depends on what the cell holds
    // when snow is placed. Type 11 excludes RoadTag, so (6, 6) falls back to type 0 while (7, 6),
    // without road, keeps 11.
    XSceneParser::ChangeSceneRoad(home, {Index(6, 6), 1});
    XSceneParser::ChangeSceneSnow(home, {0, 11, 6, 6, 0, 11, 7, 6});
    EXPECT_EQ(Map(MainSceneMgr::SnowTag)->GetTile({6, 6, 0}), reg->GetTile(MainSceneMgr::SnowTag, 0));
    EXPECT_EQ(Map(MainSceneMgr::SnowTag)->GetTile({7, 6, 0}), reg->GetTile(MainSceneMgr::SnowTag, 11));
}

TEST_F(XSceneParserTest, ColourStrings) {
    // The digits are red, green, blue, alpha, two each: FF is 255 and 80 is 128. Text that is not
    // a colour gives all zeros, alpha included.
    EXPECT_EQ(XSceneParser::GetUnityColorFrom16Color("#FF000080"), (engine::Color32{255, 0, 0, 128}.ToColor()));
    EXPECT_EQ(XSceneParser::GetUnityColorFrom16Color("nope"), (engine::Color{0, 0, 0, 0}));
}

// Leaves the scene to each test, since one needs it without layers and the other needs layers but
// lacks a tilemap.
class XSceneParserNoLayers : public testing_support::HomeEditTest {};

TEST_F(XSceneParserNoLayers, LayerEditsLogOnceAndChangeNothingWhileFogStillWorks) {
    MakeEditHome(false);
    ASSERT_NE(Block(), nullptr);
    ASSERT_EQ(Block()->GetRoadData(), nullptr);
    // The three edits share a signature, so one loop covers them. The list has two pairs but one
    // error is expected: a missing layer is reported per call, not per pair.
    for (auto op : {&XSceneParser::ChangeSceneRoad, &XSceneParser::ChangeSceneWall, &XSceneParser::ChangeSceneLand}) {
        engine::LogCapture log;
        op(home, {Index(1, 1), 1, Index(2, 2), 1});
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    }
    engine::LogCapture log;
    // The text is valid JSON, so the error comes from the missing road layer and not from parsing.
    XSceneParser::LoadSceneRoad(home, "[1, 1]");
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    // Fog goes onto its tilemap without needing a byte layer, so it works here too.
    XSceneParser::ChangeSceneFog(home, {0, 1, 2, 2});
    EXPECT_EQ(Map(MainSceneMgr::FogTag)->GetTile({2, 2, 0}), reg->GetTile(MainSceneMgr::FogTag, 1));
}

TEST_F(XSceneParserNoLayers, MissingTilemapOrBlockLogsOnceAndChangesNothing) {
    MakeEditHome();
    // Destroyed at once rather than at the end of the frame, so the snow edit below already finds
    // no tilemap.
    engine::Object::DestroyImmediate(Map(MainSceneMgr::SnowTag)->GetGameObject());
    engine::LogCapture log;
    XSceneParser::ChangeSceneSnow(home, {0, 1, 2, 2, 0, 1, 3, 3});
    XSceneParser::SetTradeShadowLightUp(home, "NoSuchMap", "[1, 2]");
    // One error for the snow call despite its two groups, and one for the unknown map name.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    // Shadow clearing on a tilemap that exists.
    Map(MainSceneMgr::FogTag)->SetTile({1, 0, 0}, reg->GetTile(MainSceneMgr::FogTag, 1));
    // Takes a tilemap path and a JSON list of bare cell indices to clear; index 1 is cell (1, 0),
    // as indices run along x first.
    XSceneParser::SetTradeShadowLightUp(home, "Ground/Fog", "[1]");
    EXPECT_EQ(Map(MainSceneMgr::FogTag)->GetTile({1, 0, 0}), nullptr);
}
