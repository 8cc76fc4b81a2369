// The home scene data file: read into a home block, then every predicate asked at the block's
// corners and just outside them, and the records walked.
#include <algorithm>
#include <climits>

#include "Fuzz.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "XGame/Scene_Home/MainSceneBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VIror::XBinaryReader reader(fuzz::Bytes(data, size));
    VIror::MainSceneBlock block;
    try {
        block.LoadBlock(reader);
    } catch (const engine::Error&) {
        // What was read completely stays: the block must still answer.
    }
    const engine::Vector3Int start = block.GetStartPosition(), extent = block.GetSize();
    const size_t cells = block.GetBlockData() ? block.GetBlockData()->size() : 0;
    for (const auto& layer : {block.GetTerrainData(), block.GetRoadData(), block.GetWallData(), block.GetEditTerrainData()})
        if (layer && layer->size() != cells) __builtin_trap();
    const auto at = [](int from, int64_t delta) {
        return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, int64_t{from} + delta)));
    };
    const engine::Vector3Int probes[] = {start, {at(start.x, extent.x - 1), at(start.y, extent.y - 1), 0},
                                         {at(start.x, -1), start.y, 0}, {at(start.x, extent.x), at(start.y, extent.y), 0}};
    for (const auto& p : probes) {
        (void)block.IsRiver(p);
        (void)block.IsLand(p);
        (void)block.IsRoad(p);
        (void)block.IsLandRoad(p);
        (void)block.IsWaterRoad(p);
        (void)block.IsWall(p);
        (void)block.IsTerrainEditable(p);
        (void)block.IsBlockWalkable(p);
        (void)block.IsBlockUnlockRegion(p);
        (void)block.IsDataBlockBuilding(p);
    }
    for (const auto& region : block.GetRegionObjectDataList())
        if (!region) __builtin_trap();
    (void)block.GetRegionObjectDataById(0);
    return 0;
}
