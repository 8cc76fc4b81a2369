#pragma once
// Shared by the layer edit states: the current home scene and the cell test against the brush's
// tile resource.
#include <memory>

#include "VIror/Scene/SceneContext.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneBlock.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"

namespace VIror::detail {

inline MainScene* CurrentHomeScene() { return dynamic_cast<MainScene*>(SceneContext::GetCurrentTilemapScene()); }

// A cell a stroke may take: inside the block, and either without a map cell, without a tile
// resource of the brush type for the tag, or on a map cell whose tags share no bit with the
// resource's exclusion code. Cells off the block are never valid, so no changed list carries an
// index outside the layer.
inline bool CellAllowed(MainScene* scene, const MainSceneBlock* block, int tag, int type, engine::Vector3Int cell) {
    if (!scene || !block || !block->IsValid(cell)) return false;
    MapCellMgr* cells = scene->GetMCMgr();
    const std::shared_ptr<MapCell> mc = cells ? cells->GetMapCell(cell.x, cell.y) : nullptr;
    if (!mc) return true;
    std::shared_ptr<MainSceneMgr::TileRes> res = MainSceneMgr::Instance()->GetTileRes(tag, type);
    return !res || (mc->TilemapTag & res->excluCode) == 0;
}

}  // namespace VIror::detail
