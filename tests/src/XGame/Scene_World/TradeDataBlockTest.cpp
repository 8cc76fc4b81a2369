/*
 * Checks how trade data is read from bytes and how the road bytes and explored flags per cell
 * behave afterwards. Bytes from the test writers go through a reader into LoadBlock, together with
 * a scene block that fixes the cell range and the buffer size. Three kinds of failure are kept
 * apart: a file that ends early throws and leaves nothing behind, a repeated id returns false but
 * keeps what was read before it, and LoadBlockByte turns the throw into false and one logged
 * error.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "XGame/Scene_World/TradeDataBlock.h"
#include "common/EngineFixture.h"
#include "common/TempDir.h"
#include "common/WorldSceneData.h"
#include "engine/core/LogCapture.h"

using engine::BoundsInt;
using engine::Vector3Int;
using testing_support::TradeData;
using testing_support::WorldSceneData;
using VIror::TradeDataBlock;

namespace {

// A block of sizeX x sizeY cells from (startX, startY) with the given bytes (all 0 when empty).
std::shared_ptr<VIror::SceneBlock> Block(int startX, int startY, int sizeX, int sizeY, std::vector<uint8_t> bytes = {}) {
    // Goes through the writer and LoadBlock, so the tests get a block as a file would give it. A
    // given list holds sizeX * sizeY bytes, row by row: in a block 3 wide, cell (1, 1) is byte 4.
    auto d = WorldSceneData::Empty(startX, startY, sizeX, sizeY);
    if (!bytes.empty()) d.block = std::move(bytes);
    const std::string raw = d.Bytes();
    VIror::XBinaryReader reader(std::vector<uint8_t>(raw.begin(), raw.end()));
    auto block = std::make_shared<VIror::SceneBlock>();
    block->LoadBlock(reader);
    return block;
}

VIror::XBinaryReader ReaderOf(const std::string& bytes) { return VIror::XBinaryReader(std::vector<uint8_t>(bytes.begin(), bytes.end())); }

// Two cities, three roads (4 and 5 share cell (2, 1)), a region, and every skipped section filled.
TradeData Sample() {
    // Written as six sections, 300 bytes in all. The last three do not show up in the lists, but
    // the load still has to walk their bytes. Road 6 has one cell outside the 8 x 4 block on
    // purpose, and the cleared id 77 names no road.
    TradeData t;
    t.cities = {{101, 1, 1, {{0, 0, 2, 2}}}, {102, 6, 3, {{5, 2, 2, 2}, {7, 3, 1, 1}}}};
    t.roads = {{4, {{1, 1}, {2, 1}, {3, 1}}}, {5, {{2, 1}, {2, 2}, {2, 3}}}, {6, {{9, 9}, {0, 3}}}};
    t.regions = {{30, {{0, 0, 4, 1}}}};
    t.skipped = 3;
    t.clearedRoads = {5, 77};
    t.records = {{2}, {0}};
    return t;
}

class TradeDataBlockTest : public testing_support::EngineTest {};

}  // namespace

TEST_F(TradeDataBlockTest, ReadsEverySectionOfTheFile) {
    TradeDataBlock trade;
    auto block = Block(0, 0, 8, 4);
    auto reader = ReaderOf(Sample().Bytes() + "trailing bytes are ignored");
    ASSERT_TRUE(trade.LoadBlock(block, reader));
    ASSERT_EQ(trade.cityInfoList.size(), 2u);
    const auto& city = *trade.cityInfoList.at(102);
    EXPECT_EQ(city.configId, 102);
    EXPECT_EQ(city.x, 6);
    EXPECT_EQ(city.y, 3);
    ASSERT_EQ(city.boundsList.size(), 2u);
    // A rectangle in the file has only x, y, width and height; the load adds z 0 and depth 1.
    EXPECT_EQ(city.boundsList[1], BoundsInt(Vector3Int(7, 3, 0), Vector3Int(1, 1, 1)));
    ASSERT_EQ(trade.roadInfoList.size(), 3u);
    EXPECT_EQ(trade.roadInfoList.at(5)->cellList, (std::vector<Vector3Int>{{2, 1, 0}, {2, 2, 0}, {2, 3, 0}}));
    ASSERT_EQ(trade.regionInfoList.size(), 1u);
    EXPECT_EQ(trade.regionInfoList.at(30)->boundsList[0], BoundsInt(Vector3Int(0, 0, 0), Vector3Int(4, 1, 1)));
    ASSERT_NE(trade.GetRoadDataBuffer(), nullptr);
    // One byte for each cell, 8 * 4 = 32, all 0 until a road is set.
    EXPECT_EQ(*trade.GetRoadDataBuffer(), std::vector<uint8_t>(32, 0));
    EXPECT_EQ(trade.GetSceneBlock(), block);
    EXPECT_FALSE(reader.GetLittleEndian());
}

TEST_F(TradeDataBlockTest, CountsBelowOneReadNoEntries) {
    // Counts 0, -1 and INT_MIN in every section, each followed by nothing of its entries.
    for (int32_t count : {0, -1, INT32_MIN}) {
        std::string bytes;
        // Six counts, 24 bytes, form a complete file here. Taking a negative count as a size would
        // run past the end.
        for (int section = 0; section < 6; ++section) testing_support::PutInt32(bytes, count);
        TradeDataBlock trade;
        auto reader = ReaderOf(bytes);
        ASSERT_TRUE(trade.LoadBlock(Block(0, 0, 3, 2), reader)) << count;
        EXPECT_TRUE(trade.cityInfoList.empty() && trade.roadInfoList.empty() && trade.regionInfoList.empty()) << count;
        EXPECT_EQ(*trade.GetRoadDataBuffer(), std::vector<uint8_t>(6, 0)) << count;
    }
}

// Every cut of a whole file ends early: an end-of-stream error and an empty block, never a read
// past the end. Counts far beyond the bytes left fail the same way before anything is allocated.
TEST_F(TradeDataBlockTest, AFileThatEndsEarlyFailsAndLeavesTheBlockEmpty) {
    const std::string whole = Sample().Bytes();
    // The full length is left out because it loads. Cuts at 296 to 299 damage only the last count,
    // when the cities, roads and regions are already read, so a failing load has to empty them
    // again.
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        TradeDataBlock trade;
        auto reader = ReaderOf(whole.substr(0, cut));
        EXPECT_THROW(trade.LoadBlock(Block(0, 0, 8, 4), reader), VIror::EndOfStreamError) << "cut at " << cut;
        EXPECT_TRUE(trade.cityInfoList.empty() && trade.roadInfoList.empty() && trade.regionInfoList.empty());
        EXPECT_EQ(trade.GetRoadDataBuffer(), nullptr);
        EXPECT_EQ(trade.GetSceneBlock(), nullptr);
    }
    // A count of INT_MAX in place of each count of the file: refused before anything is allocated.
    const size_t counts[] = {0, 16, 48, 84, 92, 124, 156, 176, 184, 204, 220, 232, 248, 296};
    ASSERT_EQ(whole.size(), 300u);
    for (size_t at : counts) {
        std::string bytes = whole;
        // INT_MAX with the lowest byte first, the order in which the file stores its numbers.
        bytes.replace(at, 4, "\xFF\xFF\xFF\x7F", 4);
        TradeDataBlock trade;
        auto reader = ReaderOf(bytes);
        EXPECT_THROW(trade.LoadBlock(Block(0, 0, 8, 4), reader), VIror::EndOfStreamError) << "count at " << at;
        EXPECT_TRUE(trade.cityInfoList.empty()) << at;
    }
}

TEST_F(TradeDataBlockTest, ARepeatedConfigIdEndsTheLoadKeepingWhatCameBefore) {
    struct Case {
        const char* section;
        TradeData data;
        size_t cities, roads, regions;
    };
    TradeData cities = Sample();
    cities.cities.push_back({101, 0, 0, {}});
    TradeData roads = Sample();
    // The repeated road 4 comes second, so one road is stored when the load ends; the roads after
    // it are not read.
    roads.roads.insert(roads.roads.begin() + 1, {4, {{0, 0}}});
    TradeData regions = Sample();
    regions.regions.push_back({30, {}});
    // Sections are read in the order cities, roads, regions. A repeated city therefore leaves no
    // roads, while a repeated region leaves all 3 roads and the 1 region before it.
    const Case cases[] = {{"city", cities, 2, 0, 0}, {"road", roads, 2, 1, 0}, {"region", regions, 2, 3, 1}};
    for (const Case& c : cases) {
        engine::LogCapture log;
        TradeDataBlock trade;
        auto reader = ReaderOf(c.data.Bytes());
        EXPECT_FALSE(trade.LoadBlock(Block(0, 0, 8, 4), reader)) << c.section;
        EXPECT_EQ(log.Count(engine::LogType::Error), 1u) << c.section;
        EXPECT_TRUE(log.Contains(std::string(c.section) + " config id")) << c.section;
        EXPECT_EQ(trade.cityInfoList.size(), c.cities) << c.section;
        EXPECT_EQ(trade.roadInfoList.size(), c.roads) << c.section;
        EXPECT_EQ(trade.regionInfoList.size(), c.regions) << c.section;
    }
    // Loading the same block a second time repeats every id: the first city ends it.
    engine::LogCapture log;
    // LoadBlock does not empty the lists first, so one object takes one file.
    TradeDataBlock trade;
    auto first = ReaderOf(Sample().Bytes()), second = ReaderOf(Sample().Bytes());
    ASSERT_TRUE(trade.LoadBlock(Block(0, 0, 8, 4), first));
    EXPECT_FALSE(trade.LoadBlock(Block(0, 0, 8, 4), second));
    EXPECT_TRUE(log.Contains("city config id 101"));
}

TEST_F(TradeDataBlockTest, RoadBytesFollowTheRoadsCellsInsideTheBlock) {
    TradeDataBlock trade;
    auto block = Block(0, 0, 8, 4);
    auto reader = ReaderOf(Sample().Bytes());
    ASSERT_TRUE(trade.LoadBlock(block, reader));
    trade.SetRoadData(6, 9);  // (9, 9) lies outside the block, (0, 3) inside
    trade.SetRoadData(4, 2);
    trade.SetRoadData(5, 3);  // overwrites the shared cell (2, 1)
    // An id without a road changes nothing.
    trade.SetRoadData(404, 1);
    // Reads go by cell index, which the block works out from the position: (2, 1) is 1 * 8 + 2 =
    // 10.
    auto at = [&](int x, int y) { return trade.GetRoadData(block->GetIndexFromPosition({x, y, 0})); };
    EXPECT_EQ(at(0, 3), 9);
    EXPECT_EQ(at(1, 1), 2);
    EXPECT_EQ(at(2, 1), 3);
    EXPECT_EQ(at(3, 1), 2);
    EXPECT_EQ(at(4, 1), 0);
    // Indexes outside 0 to 31 read as 0.
    EXPECT_EQ(trade.GetRoadData(-1), 0);
    EXPECT_EQ(trade.GetRoadData(32), 0);

    // SetDataByPos: the cell must lie in the block and its index inside the given buffer.
    auto own = std::make_shared<std::vector<uint8_t>>(32, 0);
    auto shortBuffer = std::make_shared<std::vector<uint8_t>>(4, 0);
    trade.SetDataByPos({1, 0, 0}, 7, own);
    trade.SetDataByPos({8, 0, 0}, 7, own);      // outside the block: x 8 would wrap to the next row
    trade.SetDataByPos({1, 2, 0}, 7, shortBuffer);  // index 17 is past the buffer
    trade.SetDataByPos({1, 0, 0}, 7, nullptr);
    // Index 3 is the last one in a buffer of 4, so this write is accepted.
    trade.SetDataByPos({3, 0, 0}, 7, shortBuffer);
    EXPECT_EQ((*own)[1], 7);
    // Exactly one 7 shows that the write for x 8 did not land on index 8, which is cell (0, 1).
    EXPECT_EQ(std::count(own->begin(), own->end(), 7), 1);
    EXPECT_EQ(*shortBuffer, (std::vector<uint8_t>{0, 0, 0, 7}));
}

TEST_F(TradeDataBlockTest, ExploredFlagsAndValidCells) {
    TradeDataBlock trade;
    // Indexes 1 and 3, with the bytes 0 and 2, are the two valid cells counted below; the cells
    // with 1 are not counted.
    auto block = Block(0, 0, 3, 2, {1, 0, 1, 2, 1, 1});
    auto reader = ReaderOf(TradeData().Bytes());
    ASSERT_TRUE(trade.LoadBlock(block, reader));
    EXPECT_EQ(trade.GetExploredData(0), 0);
    EXPECT_TRUE(trade.shadowBuffer.empty());
    // The first call creates the buffer, one entry for each of the 6 cells. Indexes -1, 6 and 1000
    // fall outside and are skipped.
    trade.SetExploredData({1, 5, -1, 6, 1000});
    EXPECT_EQ(trade.shadowBuffer, (std::vector<int>{0, 1, 0, 0, 0, 1}));
    // Flags add up: index 1 from the call before stays set.
    trade.SetExploredData({0});
    EXPECT_EQ(trade.GetExploredData(0), 1);
    EXPECT_EQ(trade.GetExploredData(1), 1);
    EXPECT_EQ(trade.GetExploredData(-3), 0);
    EXPECT_EQ(trade.GetExploredData(6), 0);
    EXPECT_EQ(trade.GetValidBlockCount(), 2);

    TradeDataBlock blocked;
    auto none = ReaderOf(TradeData().Bytes());
    ASSERT_TRUE(blocked.LoadBlock(Block(0, 0, 2, 2, {1, 1, 1, 1}), none));
    EXPECT_EQ(blocked.GetValidBlockCount(), 0);

    engine::LogCapture log;
    // With no scene block loaded the answer is 0 too, but with an error, unlike the fully blocked
    // map above.
    EXPECT_EQ(TradeDataBlock().GetValidBlockCount(), 0);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}

TEST_F(TradeDataBlockTest, LoadBlockByteReadsTheAssetAndRefusesDamageWithOneError) {
    testing_support::TempDir dir;
    const std::string good = (dir.Path() / "trade.bytes").string(), cut = (dir.Path() / "cut.bytes").string();
    const std::string bytes = Sample().Bytes();
    std::ofstream(good, std::ios::binary) << bytes;
    // 30 bytes end inside the first city's rectangle, which takes bytes 20 to 35.
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, 30);
    engine::LogCapture log;
    TradeDataBlock missing;
    EXPECT_FALSE(missing.LoadBlockByte(Block(0, 0, 8, 4), (dir.Path() / "absent.bytes").string()));
    EXPECT_FALSE(log.Contains("TradeDataBlock")) << "the asset system reports a missing asset, the block does not";
    // Drops what the missing asset logged, so the count below covers only the good and the damaged
    // load.
    log.Clear();

    TradeDataBlock trade;
    EXPECT_TRUE(trade.LoadBlockByte(Block(0, 0, 8, 4), good));
    EXPECT_EQ(trade.roadInfoList.size(), 3u);

    TradeDataBlock damaged;
    EXPECT_FALSE(damaged.LoadBlockByte(Block(0, 0, 8, 4), cut));
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains(cut));
    EXPECT_TRUE(damaged.cityInfoList.empty());
}
