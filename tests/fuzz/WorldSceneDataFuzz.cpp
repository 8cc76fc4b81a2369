// The world map's scene data: the layer sections, then the block record, read into a block whose
// queries are then asked at its corners and just outside them.
#include <algorithm>
#include <climits>

#include "Fuzz.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/SceneLayerRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VIror::XBinaryReader reader(fuzz::Bytes(data, size));
    VIror::SceneBlock block;
    try {
        VIror::SceneLayerRecord::LoadWorldBlock(block, reader);
    } catch (const engine::Error&) {
        if (block.GetBlockData()) __builtin_trap();  // damage leaves the block empty
        return 0;
    }
    const engine::Vector3Int start = block.GetStartPosition(), extent = block.GetSize();
    if (!block.GetBlockData() || block.GetBlockData()->size() != static_cast<size_t>(extent.x) * static_cast<size_t>(extent.y))
        __builtin_trap();
    const auto at = [](int from, int64_t delta) {
        return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, int64_t{from} + delta)));
    };
    const engine::Vector3Int probes[] = {start, {at(start.x, extent.x - 1), at(start.y, extent.y - 1), 0},
                                         {at(start.x, -1), start.y, 0}, {at(start.x, extent.x), at(start.y, extent.y), 0}};
    for (const auto& p : probes) {
        (void)block.GetRawData(p);
        (void)block.IsBlockEmpty(p);
    }
    return 0;
}
