/*
 * Compares a frame with a stored PNG, pixel by pixel and within a tolerance. A match returns at
 * once. Otherwise the golden is rewritten when VI_UPDATE_GOLDEN is 1; if not, the actual frame
 * and, for equal sizes, a difference image go under the binary directory and the failure says what
 * differed.
 */
#include "common/GoldenImage.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {
// A file that cannot be opened gives an empty vector instead of an error.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

::testing::AssertionResult MatchesGolden(const engine::Frame& frame, const std::string& goldenRelative, int tolerance,
                                         const std::vector<PixelBox>& ignore) {
    const char* src = std::getenv("VI_SOURCE_DIR");
    const char* bin = std::getenv("VI_BINARY_DIR");
    if (!src || !bin) return ::testing::AssertionFailure() << "VI_SOURCE_DIR and VI_BINARY_DIR must be set";
    const std::string goldenPath = std::string(src) + "/tests/" + goldenRelative;
    const char* update = std::getenv("VI_UPDATE_GOLDEN");
    engine::Frame golden;
    const bool have = engine::Frame::DecodePng(ReadBytes(goldenPath), golden);

    int worst = 0;
    long differing = 0;
    engine::Frame diff;
    diff.Resize(frame.width, frame.height);
    const bool sameSize = have && golden.width == frame.width && golden.height == frame.height;
    if (sameSize) {
        for (size_t i = 0; i < frame.rgba.size(); i += 4) {
            // Four bytes make a pixel: in a frame 4 wide, i = 36 is pixel 9, at (1, 2).
            const int px = static_cast<int>(i / 4) % frame.width, py = static_cast<int>(i / 4) / frame.width;
            if (std::any_of(ignore.begin(), ignore.end(), [&](const PixelBox& b) { return b.Contains(px, py); })) continue;
            int d = 0;
            for (size_t k = 0; k < 4; ++k) d = std::max(d, std::abs(int(frame.rgba[i + k]) - int(golden.rgba[i + k])));
            worst = std::max(worst, d);
            if (d > tolerance) ++differing;
            // Differences are drawn eight times stronger, capped at 255: grey within the
            // tolerance, red beyond it. With tolerance 2, d = 1 gives grey 8 and d = 10 gives red
            // 80.
            const std::uint8_t v = static_cast<std::uint8_t>(std::min(255, d * 8));
            diff.rgba[i] = v;
            diff.rgba[i + 1] = d > tolerance ? 0 : v;
            diff.rgba[i + 2] = d > tolerance ? 0 : v;
            diff.rgba[i + 3] = 255;
        }
        if (differing == 0) return ::testing::AssertionSuccess();
    }
    // Reached only without a match, so a golden that is still within tolerance is not rewritten.
    if (update && std::string(update) == "1") {
        if (!frame.WritePng(goldenPath)) return ::testing::AssertionFailure() << "could not write " << goldenPath;
        return ::testing::AssertionSuccess() << "golden rewritten";
    }
    std::string stem = goldenRelative;
    // Folders are flattened into the name and the last four characters dropped: ui/menu.png
    // becomes ui_menu.
    std::replace(stem.begin(), stem.end(), '/', '_');
    stem = std::string(bin) + "/test-output/" + stem.substr(0, stem.size() - 4);
    frame.WritePng(stem + ".actual.png");
    if (sameSize) diff.WritePng(stem + ".diff.png");
    auto failure = ::testing::AssertionFailure();
    if (!have) failure << "golden " << goldenPath << " is missing or unreadable";
    else if (!sameSize)
        failure << "golden is " << golden.width << "x" << golden.height << ", frame " << frame.width << "x" << frame.height;
    else failure << differing << " pixels differ by more than " << tolerance << " (worst " << worst << ")";
    return failure << "; actual frame: " << stem << ".actual.png";
}

}  // namespace testing_support
