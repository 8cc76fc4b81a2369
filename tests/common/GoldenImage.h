#pragma once
// Compares a drawn frame with a golden PNG checked in under tests/. Channels may differ by the
// tolerance; on a mismatch (or a missing golden) the actual frame and a difference image are written
// to <build>/test-output/<name>.actual.png and .diff.png, and the answer says where. With
// VI_UPDATE_GOLDEN=1 in the environment a missing or different golden is rewritten instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Frame.h"

namespace testing_support {

// Pixels of a frame (origin top-left) that a comparison leaves out: what depends on the wall clock.
struct PixelBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// goldenRelative is below the source tree's tests/ folder ("engine/render/golden/sorting.png").
::testing::AssertionResult MatchesGolden(const engine::Frame& frame, const std::string& goldenRelative,
                                         int tolerance = 2, const std::vector<PixelBox>& ignore = {});

}  // namespace testing_support
