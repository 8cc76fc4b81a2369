#pragma once
// The tilemap scene of the world trade map: reads its scene data (typed layer sections in front of
// the block record, SceneLayerRecord) and, when it has a block, its trade data file into a
// TradeDataBlock. Both files are described in docs/formats.md. Main thread only.
#include <memory>
#include <vector>

#include "VIror/Scene/TilemapScene.h"
#include "engine/assets/Fwd.h"

namespace VIror {

class TradeDataBlock;

class TradeScene : public TilemapScene {
public:
    const char* GetTypeName() const override { return "TradeScene"; }

    engine::TextAsset* GetTradeData() const { return _tradeData.Get(); }
    void SetTradeData(engine::TextAsset* asset) { _tradeData = asset; }
    // Null before the trade data is read, and when it was damaged.
    const std::shared_ptr<TradeDataBlock>& GetTradeDataBlock() const { return _tradeDataBlock; }

    // The base scene's creation, then the trade data when it is set and the scene has a block.
    void Awake() override;
    void OnDestroy() override;
    // Reads the world-map scene data into a new block and hands its size and bytes to the finder.
    // A damaged file logs one error naming the asset and leaves the scene without a block.
    void LoadSceneData() override;

    // Whether every cell of posList is flagged explored in scene's trade data: false for an empty
    // list, a null scene, a scene without a block or trade data, and a cell whose block index is
    // negative or past the explored buffer.
    bool GetRegionAllExplored(TradeScene* scene, const std::vector<engine::Vector3Int>& posList) const;

private:
    // A new trade data block from the asset's bytes; damage logs one error naming the asset and
    // leaves the scene without trade data.
    void LoadTradeData();

    engine::Ref<engine::TextAsset> _tradeData;
    std::shared_ptr<TradeDataBlock> _tradeDataBlock;
};

}  // namespace VIror
