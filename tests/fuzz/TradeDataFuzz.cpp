// The world map's trade data file, read for a block of 8 x 4 cells; then every road's bytes are
// set and every answer of the block asked at and around each road cell.
#include "Fuzz.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "XGame/Scene_World/TradeDataBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    auto block = std::make_shared<VIror::SceneBlock>();
    {
        std::vector<uint8_t> record = {0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0};
        // The 16 bytes above are followed by one byte for each of the 8 x 4 = 32 cells, all 0 but
        // the one at offset 9.
        record.resize(record.size() + 32, 0);
        record[16 + 9] = 1;
        VIror::XBinaryReader reader(std::move(record));
        block->LoadBlock(reader);
    }
    VIror::XBinaryReader reader(fuzz::Bytes(data, size));
    VIror::TradeDataBlock trade;
    try {
        trade.LoadBlock(block, reader);
    } catch (const engine::Error&) {
        // A refused file must leave nothing half loaded: no cities, no roads and no road buffer.
        if (!trade.cityInfoList.empty() || !trade.roadInfoList.empty() || trade.GetRoadDataBuffer()) __builtin_trap();
        return 0;
    }
    // An accepted file must give a road buffer with one entry for each of the block's 32 cells.
    if (!trade.GetRoadDataBuffer() || trade.GetRoadDataBuffer()->size() != 32) __builtin_trap();
    // Gathers the cell indices of all roads for the single SetExploredData call after the loop; a
    // cell listed by two roads appears twice.
    std::vector<int> indices;
    for (const auto& [id, road] : trade.roadInfoList) {
        // The map key and the road's own configId must agree, since SetRoadData below finds the
        // road by that id.
        if (!road || road->configId != id) __builtin_trap();
        trade.SetRoadData(id, 7);
        for (const auto& cell : road->cellList) {
            const int index = block->GetIndexFromPosition(cell);
            indices.push_back(index);
            (void)trade.GetRoadData(index);
            (void)trade.GetExploredData(index);
            trade.SetDataByPos(cell, 1, trade.GetRoadDataBuffer());
        }
    }
    trade.SetExploredData(indices);
    for (int index : indices) (void)trade.GetExploredData(index);
    (void)trade.GetValidBlockCount();
    return 0;
}
