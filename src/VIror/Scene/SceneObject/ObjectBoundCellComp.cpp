/*
 * Keeps a source cell and a list of rectangles relative to it, and answers cell queries from a
 * cached world copy of those rectangles. The cache depends on both _srcPos and the local list, so
 * code that changes either must reset _boundsList; the next GetBoundsList call rebuilds it. The
 * scene reference taken on enable supplies the conversions between cells and positions, and touch
 * queries fail without it.
 */
#include "VIror/Scene/SceneObject/ObjectBoundCellComp.h"

#include <algorithm>

#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneTouchMask.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/lua/Register.h"
#include "engine/tilemap/Grid.h"

namespace VIror {

TilemapScene* ObjectBoundCellComp::GetCurrentScene() const { return _currentScene.Get(); }

// The scene is looked up once per enable; a later change of the current scene is not picked up
// until the component is enabled again.
void ObjectBoundCellComp::OnEnable() { _currentScene = SceneContext::GetCurrentTilemapScene(); }
void ObjectBoundCellComp::OnDisable() { _currentScene.Reset(); }

void ObjectBoundCellComp::SetCellSrcPos(engine::Vector3Int cell) {
    // Writing the same cell does nothing, so it does not refresh the world rectangles after an
    // in-place edit of the local list.
    if (cell == _srcPos) return;
    _boundsList.reset();
    _srcPos = cell;
    // Called last, so an override already sees the new source cell and rebuilds the rectangles
    // from it.
    OnCellPosChange(cell);
}

void ObjectBoundCellComp::LoadCellSrcPos(engine::Vector3Int cell) {
    _boundsList.reset();
    _srcPos = cell;
}

void ObjectBoundCellComp::SetCellPosition(engine::Vector3Int cell) {
    TilemapScene* scene = GetCurrentScene();
    if (!scene) {
        // No scene to place the object in: remember the cell for when there is one.
        if (cell != _srcPos) _boundsList.reset();
        // OnCellPosChange is not called here. Writing the same cell again once a scene is present
        // moves the object, but still skips the callback because the cell is unchanged.
        _srcPos = cell;
        return;
    }
    // The object moves before the source cell changes, so OnCellPosChange finds it in its new
    // place. The move happens even when the cell is the same.
    GetTransform()->SetLocalPosition(scene->CellToLocal(cell));
    SetCellSrcPos(cell);
}

std::vector<engine::BoundsInt>& ObjectBoundCellComp::GetLocalBoundsList() { return *GetLocalBoundsListShared(); }

const std::shared_ptr<std::vector<engine::BoundsInt>>& ObjectBoundCellComp::GetLocalBoundsListShared() {
    if (_localBoundsList->empty()) _localBoundsList->push_back(engine::BoundsInt({0, 0, 0}, {1, 1, 1}));
    return _localBoundsList;
}

void ObjectBoundCellComp::SetLocalBoundsList(std::vector<engine::BoundsInt> list) {
    *_localBoundsList = std::move(list);  // the same list: a script's reference sees the new one
    // The shared pointer stays the same, so only this reset tells the cache that the contents
    // changed.
    _boundsList.reset();
}

const std::vector<engine::BoundsInt>& ObjectBoundCellComp::GetBoundsList() {
    if (!_boundsList) {
        // With source cell (3, 2, 0), a local rectangle at (1, 0, 0) of size (2, 1, 4) becomes one
        // at (4, 2, 0) of size (2, 1, 1). The returned reference is good only until the cache is
        // next reset.
        std::vector<engine::BoundsInt> world;
        for (const engine::BoundsInt& b : GetLocalBoundsList())
            world.emplace_back(b.position + _srcPos, engine::Vector3Int{b.size.x, b.size.y, 1});
        _boundsList = std::move(world);
    }
    return *_boundsList;
}

bool ObjectBoundCellComp::Contains(engine::Vector3Int position) {
    const auto& list = GetBoundsList();
    return std::any_of(list.begin(), list.end(), [&](const engine::BoundsInt& b) { return b.Contains(position); });
}

void ObjectBoundCellComp::ChangeLocalBounds(int index, engine::BoundsInt bounds) {
    // The size is checked on the raw list, so index 0 is ignored until GetLocalBoundsList has
    // added the default rectangle to an empty list.
    if (index < 0 || index >= static_cast<int>(_localBoundsList->size())) return;
    (*_localBoundsList)[static_cast<size_t>(index)] = bounds;
    _boundsList.reset();
}

std::vector<engine::Vector3Int> ObjectBoundCellComp::GetAllCellListFromBounds() {
    std::vector<engine::Vector3Int> cells;
    if (!GetCurrentScene()) return cells;
    for (const engine::BoundsInt& b : GetBoundsList())
        for (int x = b.xMin(); x < b.xMax(); ++x)
            for (int y = b.yMin(); y < b.yMax(); ++y) {
                // Overlapping rectangles give a shared cell once, with the z of the first
                // rectangle that covers it. The search is linear in the cells found so far, so the
                // cost grows quickly for large areas.
                const bool seen = std::any_of(cells.begin(), cells.end(),
                                              [&](const engine::Vector3Int& c) { return c.x == x && c.y == y; });
                if (!seen) cells.push_back({x, y, b.position.z});
            }
    return cells;
}

bool ObjectBoundCellComp::GetTouchTargetCell(engine::Vector3Int cellpos, int mask) {
    // The scene and the mask are tested first, so a mismatch does not build the world rectangles.
    if (!GetCurrentScene() || !SceneTouchMask::TouchMaskMatch(_mask, mask)) return false;
    return Contains(cellpos);
}

void ObjectBoundCellComp::OnTrasformUpdate() {
    TilemapScene* scene = GetCurrentScene();
    if (!scene) return;
    // Written directly rather than through SetCellSrcPos, so snapping does not call
    // OnCellPosChange and the cache has to be reset by hand.
    _srcPos = scene->WorldToCell(GetTransform()->GetPosition());
    _boundsList.reset();
    GetTransform()->SetPosition(scene->CellToWorld(_srcPos));
}

// Documents set the serialized fields; the source cell is stored as CellSrcPos writes it.
ENGINE_REGISTER(ObjectBoundCellComp) {
    using M = ObjectBoundCellComp;
    // _localBoundsList and BoundsList give scripts copies, while LocalBoundsList gives the shared
    // list itself, where edits reach this object.
    engine::lua::Class<M>("VIror.ObjectBoundCellComp").Base<engine::Behaviour>().Base<ITouchTargetCell>()
        .Property("_showGrid", &M::GetShowGrid, &M::SetShowGrid)
        .Property("_gizmoColor", &M::GetGizmoColor, &M::SetGizmoColor)
        .Property("_mask", &M::GetTouchMask, &M::SetTouchMask)
        .Property("_srcPos", &M::GetCellSrcPos, &M::LoadCellSrcPos)
        .Property("_localBoundsList", [](M& m) { return m.GetLocalBoundsList(); },
                  [](M& m, const std::vector<engine::BoundsInt>& list) { m.SetLocalBoundsList(list); })
        .Property("_gizmoSize", &M::GetGizmoSize, &M::SetGizmoSize)
        .Property("TouchMask", &M::GetTouchMask, &M::SetTouchMask)
        .Property("CellSrcPos", &M::GetCellSrcPos, &M::SetCellSrcPos)
        .Property("CellPosition", &M::GetCellPosition, &M::SetCellPosition)
        .Property("LocalBoundsList", [](M& m) { return m.GetLocalBoundsListShared(); })
        .Property("BoundsList", [](M& m) { return m.GetBoundsList(); })
        .Method("Contains", &M::Contains)
        .Method("ChangeLocalBounds", &M::ChangeLocalBounds)
        .Method("GetAllCellListFromBounds", &M::GetAllCellListFromBounds)
        .Method("GetTouchTargetCell", &M::GetTouchTargetCell)
        .Method("GetTouchTargetCellSortIndex", &M::GetTouchTargetCellSortIndex)
        .Method("OnTrasformUpdate", &M::OnTrasformUpdate)
        .Method("OnCellPosChange", &M::OnCellPosChange)
        .Method("OnDrawCell", &M::OnDrawCell)
        .DocumentOnly({"_showGrid", "_gizmoColor", "_mask", "_srcPos", "_localBoundsList", "_gizmoSize"});
}

}  // namespace VIror
