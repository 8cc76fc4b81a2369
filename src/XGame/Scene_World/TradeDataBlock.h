#pragma once
// The world map's trade data: the cities, trade roads and regions of the trade data file
// (TradeDataFile in docs/formats.md), a road byte per cell of the scene's block and the explored
// flags of the map. Cells are named by their block index in the scene's block. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Core/AStart/AstartParam.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace VIror {

class SceneBlock;
class XBinaryReader;

class CityInfo {
public:
    int configId = 0;
    int x = 0;
    int y = 0;
    std::vector<engine::BoundsInt> boundsList;
};

class RoadInfo {
public:
    int configId = 0;
    std::vector<engine::Vector3Int> cellList;  // file order, z 0
};

class RegionInfo {
public:
    int configId = 0;
    std::vector<engine::BoundsInt> boundsList;
};

class TradeDataBlock {
public:
    std::map<int, std::shared_ptr<CityInfo>> cityInfoList;
    std::map<int, std::shared_ptr<RoadInfo>> roadInfoList;
    std::map<int, std::shared_ptr<RegionInfo>> regionInfoList;
    // 1 for an explored cell; empty until the first SetExploredData.
    std::vector<int> shadowBuffer;

    // Reads a trade data file from the reader's position (little-endian whatever its setting) for
    // the block. Every count is held against the bytes left before anything is read for it; a file
    // that ends early throws EndOfStreamError and leaves this block empty. A config id given twice
    // in one section ends the load with one logged error naming it: what was read before stays,
    // and the answer is false. True otherwise.
    bool LoadBlock(std::shared_ptr<SceneBlock> block, XBinaryReader& reader);
    // The bytes of the asset at path (AssetUtil::LoadAssetBytes, bundles first): false without
    // them (nothing logged); a damaged file logs one error naming the asset and answers false;
    // otherwise LoadBlock's answer.
    bool LoadBlockByte(std::shared_ptr<SceneBlock> block, const std::string& path);

    // Writes val into the road byte of every cell of the road that lies in the block; an unknown
    // road changes nothing.
    void SetRoadData(int configId, uint8_t val);
    // The road byte at a block index; 0 outside the buffer.
    uint8_t GetRoadData(int index) const;
    const ByteArray& GetRoadDataBuffer() const { return _roadData; }
    // Writes dataVal at the cell's block index of dataBuffer when the buffer exists, the cell lies
    // in the block and the index lies inside the buffer.
    void SetDataByPos(engine::Vector3Int position, uint8_t dataVal, const ByteArray& dataBuffer);
    // Makes the explored buffer (one 0 per cell of the block) on first use and flags the listed
    // block indices; indices outside it are ignored, flags are never cleared.
    void SetExploredData(const std::vector<int>& list);
    // The explored flag at a block index; 0 outside the buffer or before any SetExploredData.
    int GetExploredData(int index) const;
    // The cells of the block whose byte is not 1 (blocked); 0 with one logged error without a block.
    int GetValidBlockCount() const;
    const std::shared_ptr<SceneBlock>& GetSceneBlock() const { return _sceneBlock; }

private:
    void Clear();

    ByteArray _roadData;
    std::shared_ptr<SceneBlock> _sceneBlock;
};

}  // namespace VIror
