/*
 * Draws a line of road or wall cells from the pressed cell to the finger and toggles it at the
 * release. OnTouchBegin fixes the start, each move to another permitted cell lets Redraw rebuild
 * _previewPosList through the path search, and OnTouchEnd writes that list to the private copy and
 * the live tilemap. Whether a stroke draws or erases is judged against the copy, so earlier
 * uncommitted strokes count. Enter must run first, since it builds the copy, the preview and the
 * seeker that the touch handlers use.
 */
#include "XGame/Scene_Home/State/XSceneStateModifyLine.h"

#include <algorithm>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/SceneEvent.h"
#include "XGame/Scene_Home/State/detail/EditTarget.h"
#include "engine/render/SortingLayer.h"
#include "engine/tilemap/RuleTile.h"
#include "engine/tilemap/Tilemap.h"

namespace VIror {

namespace {
constexpr engine::Vector3Int kNoCell{0, 0, -100};
}

const ByteArray& XSceneStateModifyLine::LiveLayer() const {
    // The function returns a reference, so the missing-block case needs an object that outlives
    // the call; this one holds a null layer.
    static const ByteArray none;
    if (!_sceneBlock) return none;
    return _kind.wallLayer ? _sceneBlock->GetWallData() : _sceneBlock->GetRoadData();
}

int XSceneStateModifyLine::BrushType() const {
    auto* rule = dynamic_cast<engine::RuleTile*>(_kind.brush->Get());
    return rule ? (rule->m_UserData & 0xFF) : 0;
}

bool XSceneStateModifyLine::IsValidPos(engine::Vector3Int cell) const {
    return detail::CellAllowed(_currentScene.Get(), _sceneBlock, _kind.tag, BrushType(), cell);
}

int XSceneStateModifyLine::CheckWeight(int index) const {
    if (!_sceneBlock) return 0;
    const engine::Vector3Int cell = _sceneBlock->GetPositionFromIndex(index);
    // Uses the same test as the stroke's end points, so the path and the finger obey one placement
    // rule.
    return IsValidPos(cell) ? 0 : -1;
}

void XSceneStateModifyLine::Enter() {
    MainScene* scene = detail::CurrentHomeScene();
    _currentScene = scene;
    _sceneBlock = scene ? scene->GetMainSceneBlock() : nullptr;
    _tilemap = scene ? scene->GetTilemap(_kind.tag) : nullptr;
    _lastCellPosition = kNoCell;
    _previewPosList.clear();
    _preViewTilemap =
        scene ? scene->NewTilemap(MainSceneMgr::PreviewTag, engine::SortingLayer::NameToID(_kind.previewLayer), 100) : nullptr;
    if (engine::Tilemap* preview = _preViewTilemap.Get()) preview->ClearAllTiles();
    // Must follow the assignment of _sceneBlock, because LiveLayer reads the layer through it.
    _copy.Reset(LiveLayer());
    _astartFinder = std::make_shared<AstartFinder>();
    _astartSeeker.reset();
    if (_sceneBlock) {
        const engine::Vector3Int size = _sceneBlock->GetSize();
        // A scene without the layer searches over an empty one of the block's shape.
        ByteArray grid = LiveLayer() ? LiveLayer()
                                     : std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(std::max(size.x, 0)) *
                                                                              static_cast<size_t>(std::max(size.y, 0)));
        _astartFinder->LoadData(size.x, size.y, grid);
        _astartSeeker = std::make_shared<ASeeker>(_astartFinder, _sceneBlock->GetStartPosition());
        // The callback ignores the bytes it is handed and tests the cell by its index with the
        // brush current at the time of the call. It captures this, so the seeker must not be used
        // after the state is destroyed.
        _astartSeeker->SetWeight(true, [this](const ByteArray&, int index) { return CheckWeight(index); });
    }
    _bStartCellValid = false;
}

void XSceneStateModifyLine::Leave() {
    _currentScene.Reset();
    _sceneBlock = nullptr;
    _tilemap.Reset();
    _preViewTilemap.Reset();
    _previewPosList.clear();
    _copy.Drop();
    _astartSeeker.reset();
    _astartFinder.reset();
}

void XSceneStateModifyLine::OnTouchBegin(SceneInputEvent& evt) {
    // Each press starts a new stroke: its first move is handled even on the last stroke's cell.
    _lastCellPosition = kNoCell;
    MainScene* scene = _currentScene.Get();
    if (!scene) return;
    const engine::Vector3Int q = scene->ScreenToCell(evt.screenPos);
    // A press on a forbidden cell disables the whole stroke: later moves still answer true, so the
    // camera stays put, but nothing is drawn.
    _bStartCellValid = IsValidPos(q);
    if (_bStartCellValid) _startCellPosition = q;
}

bool XSceneStateModifyLine::OnTouchMove(SceneInputEvent& evt) {
    if (SceneContext::CameraForceMove) return false;
    if (!*_kind.brush) {
        XDebug::LogError(_kind.missingBrush);
        return true;
    }
    MainScene* scene = _currentScene.Get();
    if (!_bStartCellValid || !scene) return true;
    const engine::Vector3Int q = scene->ScreenToCell(evt.screenPos);
    if (q == _lastCellPosition) return true;
    _lastCellPosition = q;
    // Over a forbidden cell the last valid stroke stays in the list and on the preview, and a
    // release there writes that stroke.
    if (IsValidPos(q)) Redraw(_startCellPosition, q);
    return true;
}

// True for an empty stroke, so both callers rule that out first. It also dereferences _sceneBlock
// and therefore needs a block.
bool XSceneStateModifyLine::AllHoldBrush(int type) const {
    const ByteArray& copy = _copy.Copy();
    return std::all_of(_previewPosList.begin(), _previewPosList.end(), [&](engine::Vector3Int c) {
        return _sceneBlock->IsData(c, static_cast<uint8_t>(type), copy);
    });
}

void XSceneStateModifyLine::Redraw(engine::Vector3Int s, engine::Vector3Int e) {
    engine::Tilemap* preview = _preViewTilemap.Get();
    if (preview) preview->ClearAllTiles();
    _previewPosList.clear();
    // A stroke of one cell needs no search. Otherwise a failed search leaves the list empty, so a
    // release at that point writes nothing.
    if (s == e) {
        _previewPosList.push_back(s);
    } else if (_astartSeeker) {
        _pathScratch.clear();
        // The path's z is flattened to 0 so that the stroke addresses the tilemaps' base plane.
        if (_astartSeeker->FindPath(s, e, _pathScratch))
            for (engine::Vector3Int c : _pathScratch) _previewPosList.push_back({c.x, c.y, 0});
    }
    if (_previewPosList.empty()) return;
    engine::TileBase* tile = AllHoldBrush(BrushType()) ? GameContext::PreviewRoadTile_Destory.Get() : _kind.previewTile->Get();
    if (tile && preview)
        for (engine::Vector3Int c : _previewPosList) preview->SetTile(c, tile);
    SceneContext::EventManager.DispatchEvent(SceneEvent::ModifyPreViewOnChange);
}

void XSceneStateModifyLine::OnTouchEnd(SceneInputEvent&) {
    if (engine::Tilemap* preview = _preViewTilemap.Get()) preview->ClearAllTiles();
    if (_previewPosList.empty() || !_sceneBlock) return;
    const int type = BrushType();
    // Decided before the loop, because each write changes the copy that is tested. With brush type
    // 3, cells holding 3, 3, 3 are all set to 0, while 3, 0, 3 become 3 throughout: one differing
    // cell turns the erase into a draw.
    const uint8_t value = AllHoldBrush(type) ? 0 : static_cast<uint8_t>(type);
    engine::TileBase* brush = _kind.brush->Get();
    engine::Tilemap* live = _tilemap.Get();
    for (engine::Vector3Int cell : _previewPosList) {
        _copy.Write(*_sceneBlock, cell, value);
        if (live) live->SetTile(cell, value != 0 ? brush : nullptr);
    }
    // Emptied before the event goes out, so a listener that asks for the preview list gets an
    // empty map, and a second release without a move writes nothing.
    _previewPosList.clear();
    SceneContext::EventManager.DispatchEvent(SceneEvent::ModifyTouchEnd);
}

std::optional<std::vector<int>> XSceneStateModifyLine::GetChangedIndexList() const {
    if (!_copy.Active() || !_sceneBlock) return std::nullopt;
    return _copy.Changed(LiveLayer());
}

std::optional<std::map<int, bool>> XSceneStateModifyLine::GetPreViewList() const {
    if (!_copy.Active() || !_sceneBlock) return std::nullopt;
    std::map<int, bool> out;
    const uint8_t type = static_cast<uint8_t>(BrushType());
    for (engine::Vector3Int c : _previewPosList)
        if (_sceneBlock->IsValid(c)) out[_sceneBlock->GetIndexFromPosition(c)] = _sceneBlock->IsData(c, type, _copy.Copy());
    return out;
}

void XSceneStateModifyLine::ClearDirtyTileList() {
    // Does nothing outside an edit, so a late script call cannot revive a copy that Leave dropped.
    // Tiles already set on the live tilemap are not touched.
    if (_copy.Active()) _copy.Reset(LiveLayer());
}

}  // namespace VIror
