/*
 * Turns one finger press into a set of cells and applies the set when the finger lifts. Enter
 * resolves the scene, its block and its terrain painter, and sets up the private copy from the
 * block's terrain bytes; without a home scene these stay null. Moves append to _previewPosList,
 * which OnTouchEnd writes out and empties. Results of successive strokes gather in
 * _copyTerrainData until Leave drops it, so the scripts must read GetChangedIndexList before the
 * state is left.
 */
#include "XGame/Scene_Home/State/XSceneStateModifyLand.h"

#include <algorithm>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/GameContext.h"
#include "XGame/Scene_Home/State/detail/EditTarget.h"
#include "XGame/Scene_Home/Terrain/XSceneTerrain.h"
#include "XGame/Scene_Home/Terrain/XTerrainTile.h"
#include "engine/lua/Register.h"
#include "engine/render/SortingLayer.h"
#include "engine/tilemap/Tilemap.h"

namespace VIror {

namespace {
constexpr engine::Vector3Int kNoCell{0, 0, -100};

// The brush's terrain type; river (2) for a brush that is no terrain tile.
uint8_t BrushValue(engine::TileBase* brush) {
    // Just the low byte of the user data is the type: 0x0103 gives 3.
    if (auto* t = dynamic_cast<XTerrainTile*>(brush)) return static_cast<uint8_t>(t->m_UserData & 0xFF);
    return SceneBlock::DataTerrainRiver;
}
}  // namespace

void XSceneStateModifyLand::Enter() {
    MainScene* scene = detail::CurrentHomeScene();
    _currentScene = scene;
    _sceneBlock = scene ? scene->GetMainSceneBlock() : nullptr;
    _sceneTerrain = scene ? scene->GetSceneTerrain() : nullptr;
    _lastCellPosition = kNoCell;
    _previewPosList.clear();
    _preViewTilemap = scene ? scene->NewTilemap(MainSceneMgr::PreviewTag, engine::SortingLayer::NameToID("Floor"), 100) : nullptr;
    // The preview tilemap is shared between edit states, so tiles left on it by an earlier user
    // are wiped before the first stroke.
    if (engine::Tilemap* preview = _preViewTilemap.Get()) preview->ClearAllTiles();
    _copyTerrainData.Reset(_sceneBlock ? _sceneBlock->GetTerrainData() : nullptr);
}

void XSceneStateModifyLand::Leave() {
    _currentScene.Reset();
    _sceneBlock = nullptr;
    _sceneTerrain.Reset();
    _preViewTilemap.Reset();
    _previewPosList.clear();
    _copyTerrainData.Drop();
}

bool XSceneStateModifyLand::IsValidPos(engine::Vector3Int cell) const {
    return detail::CellAllowed(_currentScene.Get(), _sceneBlock, MainSceneMgr::TerrainLandTag,
                               BrushValue(GameContext::LandTile.Get()), cell);
}

void XSceneStateModifyLand::OnTouchBegin(SceneInputEvent&) {
    // Each press starts a new stroke: its first move is handled even on the last stroke's cell.
    _lastCellPosition = kNoCell;
}

bool XSceneStateModifyLand::OnTouchMove(SceneInputEvent& evt) {
    // False leaves the gesture to the camera; the stroke keeps the cells gathered so far.
    if (SceneContext::CameraForceMove) return false;
    if (!GameContext::LandTile) {
        XDebug::LogError("OnTouchMove GameContext.LandTile == null");
        return true;
    }
    MainScene* scene = _currentScene.Get();
    if (!scene) return true;
    const engine::Vector3Int q = scene->ScreenToCell(evt.screenPos);
    if (q == _lastCellPosition) return true;
    // Stored before the validity test, so a finger resting on a forbidden cell is not tested again
    // at each move event.
    _lastCellPosition = q;
    if (!IsValidPos(q) || std::find(_previewPosList.begin(), _previewPosList.end(), q) != _previewPosList.end()) return true;
    _previewPosList.push_back(q);
    if (engine::TileBase* previewTile = GameContext::PreviewLandTile.Get())
        if (engine::Tilemap* preview = _preViewTilemap.Get()) preview->SetTile(q, previewTile);
    return true;
}

void XSceneStateModifyLand::OnTouchEnd(SceneInputEvent&) {
    if (engine::Tilemap* preview = _preViewTilemap.Get()) preview->ClearAllTiles();
    if (_previewPosList.empty() || !_sceneBlock) return;
    engine::TileBase* brush = GameContext::LandTile.Get();
    const bool terrainBrush = dynamic_cast<XTerrainTile*>(brush) != nullptr;
    // Brush and value are read once at the release, so the whole stroke gets a single type even if
    // the brush changed while the finger moved.
    const uint8_t value = BrushValue(brush);
    XSceneTerrain* terrain = _sceneTerrain.Get();
    if (!terrain) XDebug::LogError("XSceneStateModifyLand: the home scene has no terrain painter; the stroke is not painted");
    for (const engine::Vector3Int& cell : _previewPosList) {
        if (terrain) {
            if (terrainBrush) terrain->Paint(brush, cell);
            else terrain->Erase(cell);
        }
        // Written even without a terrain painter: the scripts can still commit the stroke,
        // although nothing was painted.
        _copyTerrainData.Write(*_sceneBlock, cell, value);
    }
    _previewPosList.clear();
}

std::optional<std::vector<int>> XSceneStateModifyLand::GetChangedIndexList() const {
    // No value means there is no edit to ask about, which differs from an empty list, where an
    // edit is running but nothing differs.
    if (!_copyTerrainData.Active() || !_sceneBlock) return std::nullopt;
    return _copyTerrainData.Changed(_sceneBlock->GetTerrainData());
}

ENGINE_REGISTER(XSceneStateModifyLand) {
    using S = XSceneStateModifyLand;
    engine::lua::Class<S>("VIror.XSceneStateModifyLand").Base<XSceneStateBase>()
        .Constructor<>()
        .Method("GetChangedIndexList", &S::GetChangedIndexList);
}

}  // namespace VIror
