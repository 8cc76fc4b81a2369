/*
 * Loads a scene block from the input, then checks that cell indices survive the trip to a position
 * and back, and queries cells at and beyond its edges.
 */
#include <algorithm>
#include <climits>
#include <cstdint>

#include "Fuzz.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Scene/AStart/SceneBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VIror::XBinaryReader reader(fuzz::Bytes(data, size));
    VIror::SceneBlock block;
    try {
        block.LoadBlock(reader);
    } catch (const engine::Error&) {
        return 0;
    }
    const engine::Vector3Int start = block.GetStartPosition(), extent = block.GetSize();
    const int cells = static_cast<int>(block.GetBlockData()->size());
    // With 12 cells the indices are 0, 6, 11, 12, -1 and INT_MAX; only the first three must map
    // back to themselves.
    for (int index : {0, cells / 2, cells - 1, cells, -1, INT_MAX}) {
        const engine::Vector3Int cell = block.GetPositionFromIndex(index);
        if (index >= 0 && index < cells && block.GetIndexFromPosition(cell) != index) __builtin_trap();
        (void)block.GetRawData(cell);
    }
    // Summed in 64 bits: a start of INT_MIN with a count of 0 gives INT_MIN - 1, which the clamp
    // lifts back to INT_MIN.
    const auto last = [](int from, int count) { return static_cast<int>(std::max<int64_t>(INT_MIN, int64_t{from} + count - 1)); };
    const engine::Vector3Int corners[] = {start, {last(start.x, extent.x), last(start.y, extent.y), 0}, {INT_MIN, INT_MAX, 0}};
    for (const auto& c : corners) {
        (void)block.IsValid(c);
        (void)block.IsBlockEmpty(c);
    }
    return 0;
}
