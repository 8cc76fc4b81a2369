/*
 * Loads a block from an asset, hands its grid to a path finder and runs searches through a seeker
 * wrapper set from outside. LoadBlock must succeed before the finder receives the grid, and
 * FindPath needs the wrapper. Searches reuse one result list.
 */
#include "VIror/Scene/AStart/SceneBlockFinder.h"

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Core/AssetManager/AssetUtil.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/SceneLayerRecord.h"
#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"

namespace VIror {

namespace {
// A null pointer with static lifetime, because FindPath returns a reference and needs something
// lasting to refer to.
const std::shared_ptr<std::vector<engine::Vector3Int>> kNoList;
}  // namespace

SceneBlockFinder::SceneBlockFinder()
    : _sceneBlock(std::make_shared<SceneBlock>()),
      _aFinder(std::make_shared<AstartFinder>()),
      _retList(std::make_shared<std::vector<engine::Vector3Int>>()) {}

bool SceneBlockFinder::LoadBlock(const std::string& path) {
    auto bytes = AssetUtil::LoadAssetBytes(path, true);
    // Returns before the block is touched, so an earlier block stays loaded.
    if (!bytes) return false;
    XBinaryReader reader(std::move(*bytes));
    try {
        SceneLayerRecord::LoadWorldBlock(*_sceneBlock, reader);
    } catch (const engine::Error& e) {
        reader.Close();
        // Clears the block whatever stage the read had reached.
        _sceneBlock->Unload();
        XDebug::LogError("SceneBlockFinder.LoadBlock {0}: {1}", path, e.what());
        return false;
    }
    reader.Close();
    const engine::Vector3Int size = _sceneBlock->GetSize();
    _aFinder->LoadData(size.x, size.y, _sceneBlock->GetBlockData());
    return true;
}

const std::shared_ptr<std::vector<engine::Vector3Int>>& SceneBlockFinder::FindPath(engine::Vector3Int startPos,
                                                                                 engine::Vector3Int endPos) {
    if (!_seekerWrapper) return kNoList;
    // Emptied in place, so a pointer kept from an earlier search shows the new path; copy the list
    // to keep it.
    _retList->clear();
    _seekerWrapper->Search(startPos, endPos, *_retList);
    return _retList;
}

}  // namespace VIror
