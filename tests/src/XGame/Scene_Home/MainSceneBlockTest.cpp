/*
 * Writes scene data with HomeSceneData, loads it into a MainSceneBlock through a binary reader and
 * compares what the block then holds. Sample() supplies the filled block for most of the tests,
 * and small empty blocks cover the short forms and the reload. The block's layers are shared byte
 * lists that its getters and its tag table both point to, so several checks compare pointers and
 * not contents. The last tests feed it clashing tags and damaged bytes, to fix what remains in the
 * block when a load goes wrong.
 */
#include <gtest/gtest.h>

#include "VIror/Base/Stream/XBinaryReader.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "common/EngineFixture.h"
#include "common/HomeSceneData.h"
#include "engine/core/LogCapture.h"

using engine::Vector3Int;
using testing_support::HomeSceneData;
using VIror::MainSceneBlock;
using VIror::MainSceneMgr;

namespace {

// Copies by iterator range, so zero bytes inside the data do not end it early as they would in a C
// string.
VIror::XBinaryReader Reader(const std::string& bytes) {
    return VIror::XBinaryReader(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

// A 4 x 3 block at (10, 20) whose values sit on the borders the tests need: road 99 and 100 on
// either side of the land and water split, a building outside the block, two regions that share id
// 9, and one region without boxes.
HomeSceneData Sample() {
    auto d = HomeSceneData::Empty(10, 20, 4, 3);
    d.terrain[d.Index(11, 20)] = 2;
    d.road[d.Index(12, 21)] = 99;
    d.road[d.Index(13, 21)] = 100;
    d.wall[d.Index(10, 22)] = 7;
    d.edit[d.Index(13, 22)] = 1;
    d.block[d.Index(10, 20)] = 3;
    d.buildings = {{11, 21, 501, 2, 1}, {-5, 7, 502, 0, 0}};
    d.regions = {{10, 20, 9, {{1, 2, 3, 4}, {0, 0, 1, 1}}}, {0, 0, 9, {}}, {3, 3, 8, {{0, 0, 2, 2}}}};
    return d;
}

}  // namespace

class MainSceneBlockFile : public testing_support::EngineTest {};

TEST_F(MainSceneBlockFile, RoundTripKeepsLayersRecordsAndTagTable) {
    const HomeSceneData d = Sample();
    MainSceneBlock block;
    auto reader = Reader(d.Bytes());
    EXPECT_TRUE(block.LoadBlock(reader));
    EXPECT_EQ(block.GetStartPosition(), Vector3Int(10, 20, 0));
    EXPECT_EQ(*block.GetTerrainData(), d.terrain);
    EXPECT_EQ(*block.GetRoadData(), d.road);
    EXPECT_EQ(*block.GetWallData(), d.wall);
    EXPECT_EQ(*block.GetEditTerrainData(), d.edit);
    ASSERT_EQ(block.GetBuildObjectDataList().size(), 2u);
    EXPECT_EQ(block.GetBuildObjectDataList()[0].pos, Vector3Int(11, 21, 0));
    EXPECT_EQ(block.GetBuildObjectDataList()[0].configId, 501);
    EXPECT_EQ(block.GetBuildObjectDataList()[0].groupId, 2);
    EXPECT_EQ(block.GetBuildObjectDataList()[0].dir, 1);
    ASSERT_EQ(block.GetRegionObjectDataList().size(), 3u);
    // Box positions are stored relative to their region: the region at (10, 20) and the box offset
    // (1, 2) give (11, 22). The depth is filled in as z 0 and size 1.
    const auto& box = block.GetRegionObjectDataList()[0]->boundsList[0];
    EXPECT_EQ(box.position, Vector3Int(11, 22, 0));
    EXPECT_EQ(box.size, Vector3Int(3, 4, 1));
    // The first record of an id, in file order; none for an unknown id.
    EXPECT_EQ(block.GetRegionObjectDataById(9), block.GetRegionObjectDataList()[0]);
    EXPECT_EQ(block.GetRegionObjectDataById(4), nullptr);
    // The tag table holds the layers themselves, in the fixed order.
    const auto& tags = block.GetTileTagData();
    ASSERT_EQ(tags.size(), 6u);
    // The order matters as well as the set, since the checks below pick layers by position: index
    // 3 is key 16, the road, and index 5 is key 64, the block layer.
    const int keys[] = {1, 2, 4, 16, 32, 64};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(tags[i].first, keys[i]);
    // Pointer comparison: an edit through the tag table has to be an edit of the layer itself,
    // which equal copies would not give.
    EXPECT_EQ(tags[0].second, block.GetTerrainData());
    EXPECT_EQ(tags[3].second, block.GetRoadData());
    EXPECT_EQ(tags[5].second, block.GetBlockData());
}

// Two shorter files are valid: one that ends after the block bytes, and one that goes on but
// leaves out the other layers.
TEST_F(MainSceneBlockFile, ShortFormsLoadWithoutLayers) {
    auto d = HomeSceneData::Empty(0, 0, 3, 2);
    d.onlyBlockRecord = true;
    MainSceneBlock only;
    auto r1 = Reader(d.Bytes());
    // 16 bytes of header and one byte for each of the 3 x 2 cells, 22 in all.
    EXPECT_EQ(d.Bytes().size(), 16u + 6u);
    EXPECT_FALSE(only.LoadBlock(r1));
    EXPECT_EQ(only.GetTerrainData(), nullptr);
    EXPECT_TRUE(only.GetTileTagData().empty());
    EXPECT_TRUE(only.GetRegionObjectDataList().empty());

    d.onlyBlockRecord = false;
    d.layers = false;
    MainSceneBlock noLayers;
    auto r2 = Reader(d.Bytes());
    // True although the layers are null, so the result of LoadBlock does not tell whether there
    // are layers; callers have to look at the layer pointers.
    EXPECT_TRUE(noLayers.LoadBlock(r2));
    EXPECT_EQ(noLayers.GetRoadData(), nullptr);
    EXPECT_TRUE(noLayers.GetTileTagData().empty());
}

// Fixes the answers at three kinds of place: a cell with data, a cell outside the block, and a
// cell inside a block that has no layers.
TEST_F(MainSceneBlockFile, PredicatesInsideOutsideAndWithoutLayers) {
    MainSceneBlock block;
    auto reader = Reader(Sample().Bytes());
    block.LoadBlock(reader);
    const Vector3Int outside(0, 0, 0);
    EXPECT_TRUE(block.IsRiver({11, 20, 0}));
    EXPECT_FALSE(block.IsLand({11, 20, 0}));
    EXPECT_TRUE(block.IsLandRoad({12, 21, 0}));
    EXPECT_FALSE(block.IsWaterRoad({12, 21, 0}));
    EXPECT_TRUE(block.IsWaterRoad({13, 21, 0}));
    EXPECT_FALSE(block.IsLandRoad({13, 21, 0}));
    EXPECT_TRUE(block.IsRoad({12, 21, 0}) && block.IsRoad({13, 21, 0}));
    EXPECT_FALSE(block.IsRoad({10, 20, 0}));
    EXPECT_TRUE(block.IsWall({10, 22, 0}));
    // The edit layer works in reverse: the cell marked 1 in Sample() is the one that may not be
    // edited.
    EXPECT_FALSE(block.IsTerrainEditable({13, 22, 0}));
    EXPECT_TRUE(block.IsTerrainEditable({12, 22, 0}));
    EXPECT_TRUE(block.IsBlockWalkable({10, 20, 0}));
    // Outside the block.
    EXPECT_TRUE(block.IsLand(outside) && block.IsRoad(outside) && block.IsWall(outside));
    // Outside the block IsRoad is true while both IsLandRoad and IsWaterRoad are false, so IsRoad
    // cannot be replaced by the two joined with "or".
    EXPECT_FALSE(block.IsRiver(outside) || block.IsLandRoad(outside) || block.IsWaterRoad(outside) ||
                 block.IsTerrainEditable(outside));
    // A layer argument replaces the own layer.
    auto mine = MainSceneBlock::GetCopyData(block.GetRoadData());
    (*mine)[block.GetIndexFromPosition({12, 21, 0})] = 0;
    // The block's own layer has 99 at this cell, so false can only come from the layer passed in.
    EXPECT_FALSE(block.IsRoad({12, 21, 0}, mine));

    // Without layers: the null-layer road predicates answer false, the others through IsData.
    auto d = HomeSceneData::Empty(0, 0, 2, 2);
    d.onlyBlockRecord = true;
    MainSceneBlock bare;
    auto r2 = Reader(d.Bytes());
    bare.LoadBlock(r2);
    // Inside the 2 x 2 block, so that the missing layers decide the answers and not the bounds
    // check.
    const Vector3Int in(1, 1, 0);
    EXPECT_FALSE(bare.IsLandRoad(in));
    EXPECT_FALSE(bare.IsWaterRoad(in));
    // The same answers as for a cell outside: a missing layer counts as land, road and wall, and
    // as neither river nor editable.
    EXPECT_TRUE(bare.IsLand(in) && bare.IsRoad(in) && bare.IsWall(in));
    EXPECT_FALSE(bare.IsRiver(in) || bare.IsTerrainEditable(in));
    EXPECT_TRUE(bare.IsBlockWalkable(in) == false && bare.IsDataBlockBuilding(in) == false);
}

// Unload clears four layer pointers but not the edit layer, the region records or the tag entries,
// so a filled tag table does not mean that the block is still loaded.
TEST_F(MainSceneBlockFile, UnloadKeepsEditLayerRecordsAndTags) {
    MainSceneBlock block;
    auto reader = Reader(Sample().Bytes());
    block.LoadBlock(reader);
    block.Unload();
    EXPECT_EQ(block.GetBlockData(), nullptr);
    EXPECT_EQ(block.GetTerrainData(), nullptr);
    EXPECT_EQ(block.GetRoadData(), nullptr);
    EXPECT_EQ(block.GetWallData(), nullptr);
    ASSERT_NE(block.GetEditTerrainData(), nullptr);
    EXPECT_EQ(block.GetRegionObjectDataList().size(), 3u);
    EXPECT_EQ(block.GetTileTagData().size(), 6u);
}

// The sample leaves two buildings and three regions behind. Lists that were not cleared would give
// three buildings here and twelve tag entries.
TEST_F(MainSceneBlockFile, SecondLoadStartsFromEmptyLists) {
    MainSceneBlock block;
    auto r1 = Reader(Sample().Bytes());
    block.LoadBlock(r1);
    auto d = HomeSceneData::Empty(0, 0, 2, 2);
    d.buildings = {{1, 1, 7, 0, 0}};
    auto r2 = Reader(d.Bytes());
    EXPECT_TRUE(block.LoadBlock(r2));
    EXPECT_EQ(block.GetBuildObjectDataList().size(), 1u);
    EXPECT_TRUE(block.GetRegionObjectDataList().empty());
    ASSERT_EQ(block.GetTileTagData().size(), 6u);
    // The table has to point to the layer of the second load, not to the one it replaced.
    EXPECT_EQ(block.GetTileTagData()[5].second, block.GetBlockData());
}

// The tags are writable statics, so two of them can be given one value. The load goes on, with one
// entry fewer in the table.
TEST_F(MainSceneBlockFile, TwoTagsOfOneValueLogOneErrorAndKeepTheFirst) {
    engine::LogCapture log;
    const int saved = MainSceneMgr::RoadTag;
    MainSceneMgr::RoadTag = MainSceneMgr::WallTag;
    MainSceneBlock block;
    auto reader = Reader(Sample().Bytes());
    EXPECT_TRUE(block.LoadBlock(reader));
    // Put back before the first check, since an ASSERT that fails would leave the changed tag to
    // the tests that follow.
    MainSceneMgr::RoadTag = saved;
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("RoadTag and WallTag"));
    ASSERT_EQ(block.GetTileTagData().size(), 5u);
    // The road layer is entered before the wall, so it keeps the shared value and the wall layer
    // gets no entry.
    EXPECT_EQ(block.FindTileTagData(MainSceneMgr::WallTag), block.GetRoadData());
    EXPECT_EQ(block.GetRegionObjectDataList().size(), 3u);  // the rest of the file was read
}

// Records are kept one by one as they complete, but the layers only as a set, and each kind of
// damage has to end in the same exception.
TEST_F(MainSceneBlockFile, DamagedFilesThrowAndKeepOnlyCompleteRecords) {
    const HomeSceneData d = Sample();
    const std::string whole = d.Bytes();
    // The 12 cells give 16 header bytes, 12 block bytes, one byte and four layers of 12, so the
    // layers end at 77. Past the 4-byte count the buildings begin at 81, and after two records of
    // 20 bytes and another count the regions begin at 125.
    const size_t n = 12, layersEnd = 16 + n + 1 + 4 * n;
    const size_t buildingsAt = layersEnd + 4, regionsAt = buildingsAt + 40 + 4;
    // Overwrites four bytes of a copy, lowest byte first. The cast to unsigned makes the shifts
    // well defined for negative values: -1 becomes four bytes of 0xFF.
    auto withInt = [&](size_t at, int32_t v) {
        std::string s = whole;
        for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>((static_cast<uint32_t>(v) >> (8 * k)) & 0xFF);
        return s;
    };
    // The last three fields are what the block must hold after the throw: whether it has layers,
    // and how many complete buildings and regions.
    struct Case {
        const char* what;
        std::string bytes;
        bool layers;
        size_t buildings, regions;
    };
    // In the first case two of the four layers are whole and still none is kept. A cut at 81 + 20
    // + 7 leaves one whole building. A count of 0x7FFFFFFF has to fail as end of stream too, so a
    // failed allocation would not pass.
    const Case cases[] = {
        {"cut inside the layers", whole.substr(0, 16 + n + 1 + 2 * n + 3), false, 0, 0},
        {"cut before the building count", whole.substr(0, layersEnd + 2), true, 0, 0},
        {"cut inside the second building", whole.substr(0, buildingsAt + 20 + 7), true, 1, 0},
        {"negative building count", withInt(layersEnd, -1), true, 0, 0},
        {"building count past the bytes", withInt(layersEnd, 0x7FFFFFFF), true, 0, 0},
        {"cut inside the first region's boxes", whole.substr(0, regionsAt + 16 + 20), true, 2, 0},
        {"negative box count", withInt(regionsAt + 12, -3), true, 2, 0},
        {"cut inside the third region", whole.substr(0, whole.size() - 1), true, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainSceneBlock block;
        auto reader = Reader(c.bytes);
        EXPECT_THROW(block.LoadBlock(reader), VIror::EndOfStreamError);
        // The block bytes come before every cut in the table, so they are there in each case.
        ASSERT_NE(block.GetBlockData(), nullptr);
        EXPECT_EQ(block.GetTerrainData() != nullptr, c.layers);
        EXPECT_EQ(block.GetTileTagData().size(), c.layers ? 6u : 0u);
        EXPECT_EQ(block.GetBuildObjectDataList().size(), c.buildings);
        EXPECT_EQ(block.GetRegionObjectDataList().size(), c.regions);
    }
}
