// The sample game's home city data file is written by the tests' writer from the description
// below; this test fails when the checked-in file differs, and rewrites it when VI_WRITE_SAMPLES
// is set (VI_WRITE_SAMPLES=1 ctest -R SampleHome).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "common/HomeSceneData.h"

namespace {

// 16 x 12 cells from (0, 0): a river down column 6, a road along row 5 west of it, a well (blocked)
// at (9, 8), a walkable yard at (1, 9), the locked region 7 over (12..14, 8..10), and the records
// of the four buildings of the sample scene.
testing_support::HomeSceneData SampleHome() {
    auto d = testing_support::HomeSceneData::Empty(0, 0, 16, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) d.terrain[d.Index(x, y)] = x == 6 ? 2 : 1;
    for (int x = 0; x < 6; ++x) d.road[d.Index(x, 5)] = 1;
    d.block[d.Index(9, 8)] = 1;
    d.block[d.Index(1, 9)] = 3;
    for (int y = 8; y < 11; ++y)
        for (int x = 12; x < 15; ++x) {
            d.block[d.Index(x, y)] = 4;
            d.edit[d.Index(x, y)] = 1;
        }
    d.buildings = {{2, 2, 201, 1, 0}, {7, 2, 202, 1, 0}, {6, 6, 203, 1, 0}, {6, 9, 204, 1, 0}};
    d.regions = {{12, 8, 7, {{0, 0, 3, 3}}}};
    return d;
}

}  // namespace

TEST(SampleHome, DataFileIsCurrent) {
    const char* source = std::getenv("VI_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string path = std::string(source) + "/samples/game/scenes/HomeData.bytes";
    const std::string bytes = SampleHome().Bytes();
    if (std::getenv("VI_WRITE_SAMPLES")) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::ifstream in(path, std::ios::binary);
    const std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(stored == bytes) << path << " is not what the writer makes; rewrite it with VI_WRITE_SAMPLES=1";
}
