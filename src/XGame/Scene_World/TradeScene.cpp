/*
 * Loads the two binary assets of the world scene and answers questions about explored cells.
 * LoadSceneData builds the block that the path finder and the trade data both depend on, so the
 * block has to exist before LoadTradeData runs. Each loader fills a fresh object and stores it in
 * the scene only once reading has ended without an exception.
 */
#include "XGame/Scene_World/TradeScene.h"

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/SceneLayerRecord.h"
#include "XGame/Scene_World/TradeDataBlock.h"
#include "engine/assets/TextAsset.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

std::unique_ptr<XBinaryReader> ReaderOver(const engine::TextAsset& asset) {
    const std::string& bytes = asset.GetBytes();
    // The reader is given a byte vector of its own, copied from the asset's string.
    auto reader = std::make_unique<XBinaryReader>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    reader->SetLittleEndian(true);
    return reader;
}

}  // namespace

void TradeScene::Awake() {
    TilemapScene::Awake();
    // The base call comes first because the trade data is read against the scene's block; without
    // one it is skipped.
    if (_tradeData && GetSceneBlock()) LoadTradeData();
}

void TradeScene::OnDestroy() { TilemapScene::OnDestroy(); }

void TradeScene::LoadSceneData() {
    engine::TextAsset* data = _sceneData.Get();
    if (!data) return;
    auto reader = ReaderOver(*data);
    auto block = std::make_shared<SceneBlock>();
    try {
        SceneLayerRecord::LoadWorldBlock(*block, *reader);
    } catch (const engine::Error& e) {
        reader->Close();
        XDebug::LogError("LoadSceneData {0}: {1}", data->GetAssetPath(), e.what());
        // The half-filled local block is dropped and any earlier one is cleared too. Returning
        // here also keeps the finder from getting data of a damaged file.
        SetSceneBlock(nullptr);
        return;
    }
    reader->Close();
    SetSceneBlock(block);
    const engine::Vector3Int size = block->GetSize();
    GetAstartFinder()->LoadData(size.x, size.y, block->GetBlockData());
}

void TradeScene::LoadTradeData() {
    auto reader = ReaderOver(*_tradeData);
    auto trade = std::make_shared<TradeDataBlock>();
    try {
        // Only an exception discards the trade data. A false answer, given for a repeated config
        // id, still lets the entries read before it be stored below.
        trade->LoadBlock(GetSceneBlockShared(), *reader);
    } catch (const engine::Error& e) {
        reader->Close();
        XDebug::LogError("LoadTradeData {0}: {1}", _tradeData->GetAssetPath(), e.what());
        _tradeDataBlock.reset();
        return;
    }
    reader->Close();
    _tradeDataBlock = std::move(trade);
}

bool TradeScene::GetRegionAllExplored(TradeScene* scene, const std::vector<engine::Vector3Int>& posList) const {
    if (posList.empty() || !scene) return false;
    const SceneBlock* block = scene->GetSceneBlock();
    const TradeDataBlock* trade = scene->GetTradeDataBlock().get();
    if (!block || !trade) return false;
    for (const engine::Vector3Int& pos : posList) {
        const int index = block->GetIndexFromPosition(pos);
        // The range tests run before the element is read. Until the first SetExploredData the
        // buffer has size 0, so index 0 already counts as past its end and the region as not
        // explored.
        if (index < 0 || static_cast<size_t>(index) >= trade->shadowBuffer.size() ||
            trade->shadowBuffer[static_cast<size_t>(index)] != 1)
            return false;
    }
    return true;
}

ENGINE_REGISTER(TradeScene) {
    using M = TradeScene;
    engine::lua::Class<M>("VIror.TradeScene")
        .Base<TilemapScene>()
        .Property("_tradeData", &M::GetTradeData, &M::SetTradeData)
        .Property("TradeDataBlock", &M::GetTradeDataBlock)
        .Method("LoadSceneData", &M::LoadSceneData)
        .Method("GetRegionAllExplored", &M::GetRegionAllExplored)
        .DocumentOnly({"_tradeData"});
}

}  // namespace VIror
