// The sample game's world map files are written by the tests' writers from the description below;
// this test fails when a checked-in file differs, and rewrites them when VI_WRITE_SAMPLES is set
// (VI_WRITE_SAMPLES=1 ctest -R SampleWorld).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/WorldSceneData.h"

namespace {

// 24 x 16 cells from (0, 0), the two western columns sea (blocked); an empty slot, a section of
// another kind and the type word 3 in front of the block record.
testing_support::WorldSceneData SampleWorld() {
    auto d = testing_support::WorldSceneData::Empty(0, 0, 24, 16);
    d.sections = {{0}, {5, 0, 0, 2, 2, 0}, {3}};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 2; ++x) d.block[d.Index(x, y)] = 1;
    return d;
}

// Three cities, two roads sharing the cell (12, 6) at the market, one region east of it.
testing_support::TradeData SampleTrade() {
    testing_support::TradeData t;
    t.cities = {{101, 3, 3, {{2, 2, 3, 3}}}, {102, 12, 4, {{11, 3, 3, 3}}}, {103, 19, 12, {{18, 11, 2, 2}, {20, 11, 1, 1}}}};
    t.roads = {{1, {{5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 3}, {10, 4}, {10, 5}, {10, 6}, {11, 6}, {12, 6}}},
               {2, {{12, 6}, {12, 7}, {12, 8}, {12, 9}, {12, 10}, {13, 10}, {14, 10}, {15, 10}, {16, 10}, {17, 10}, {17, 11}}}};
    t.regions = {{30, {{14, 2, 4, 3}}}};
    t.clearedRoads = {2};
    return t;
}

void ExpectCurrent(const std::string& relative, const std::string& bytes) {
    const char* source = std::getenv("VI_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string path = std::string(source) + "/" + relative;
    if (std::getenv("VI_WRITE_SAMPLES")) std::ofstream(path, std::ios::binary) << bytes;
    std::ifstream in(path, std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(stored == bytes) << path << " is not what the writer makes; rewrite it with VI_WRITE_SAMPLES=1";
}

}  // namespace

TEST(SampleWorld, DataFilesAreCurrent) {
    ExpectCurrent("samples/game/world/WorldData.bytes", SampleWorld().Bytes());
    ExpectCurrent("samples/game/world/TradeData.bytes", SampleTrade().Bytes());
}
