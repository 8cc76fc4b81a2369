/*
 * Marks the cells of a region by painting the unlock tile on them in a tilemap obtained from the
 * scene. Enabling, a transform update and a cell change all lead to RefreshUnlockTile, which
 * starts a coroutine that collects the cells, removes the old tiles and paints the new ones over
 * several frames if needed. _lastTilePosList links the steps: it holds the cells last claimed for
 * painting, which the next refresh or ClearUnlockTile empties again.
 */
#include "XGame/Scene_Home/SceneRegionComp.h"

#include <memory>

#include "VIror/Base/Pool/ListPool.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

namespace VIror {

namespace {
constexpr float kPaintBudget = 0.005f;  // real seconds of painting per frame
using CellList = ListPool<engine::Vector3Int>;
}  // namespace

SceneRegionComp::SceneRegionComp() { _mask = 2; }

engine::TileBase* SceneRegionComp::GetUnlockTile() const { return _unlockTile.Get(); }
// Only stores the tile; cells already painted keep the old one until they are painted again.
void SceneRegionComp::SetUnlockTile(engine::TileBase* tile) { _unlockTile = tile; }

engine::Tilemap* SceneRegionComp::GetUnlockTilemap() {
    if (engine::Tilemap* cached = _unlockTilemap.Get()) return cached;
    auto* scene = dynamic_cast<MainScene*>(GetCurrentScene());
    // Nothing is cached without a scene, so a later call tries again.
    if (!scene) return nullptr;
    engine::Tilemap* tilemap =
        scene->NewTilemap(MainSceneMgr::UnlockTag, engine::SortingLayer::NameToID("Floor"), 2);
    if (tilemap && scene->GetSceneMaterial())
        if (auto* renderer = tilemap->GetGameObject()->GetComponent<engine::TilemapRenderer>())
            renderer->SetSharedMaterial(scene->GetSceneMaterial());
    _unlockTilemap = tilemap;
    return tilemap;
}

void SceneRegionComp::OnEnable() {
    ObjectBoundCellComp::OnEnable();
    RefreshUnlockTile();
}

void SceneRegionComp::OnDisable() {
    // Clearing does nothing without a current scene, so it comes before the base class's own
    // disabling.
    ClearUnlockTile();
    ObjectBoundCellComp::OnDisable();
}

void SceneRegionComp::OnTrasformUpdate() {
    ObjectBoundCellComp::OnTrasformUpdate();
    RefreshUnlockTile();
}

void SceneRegionComp::OnCellPosChange(engine::Vector3Int) { RefreshUnlockTile(); }

void SceneRegionComp::RemoveTiles(const std::vector<engine::Vector3Int>& cells) {
    if (cells.empty()) return;
    engine::Tilemap* tilemap = GetUnlockTilemap();
    if (!tilemap) return;
    // SetTiles pairs cells and tiles by position, so the list of nulls has the cells' length; a
    // null tile empties its cell.
    const std::vector<engine::TileBase*> none(cells.size(), nullptr);
    tilemap->SetTiles(cells, none);
}

void SceneRegionComp::RefreshUnlockTile() {
    // A source cell of (0, 0, 0) counts as not placed, and an inactive object is not painted.
    if (_srcPos == engine::Vector3Int(0, 0, 0) || !GetGameObject()->IsActiveInHierarchy()) return;
    // Two routines must never paint the same region.
    if (_routine) StopCoroutine(_routine);
    _routine = 0;
    struct State {
        std::unique_ptr<CellList::List> cells;
        size_t next = 0;
        float noted = 0;
    };
    // The progress must outlast each call of the routine, and copies of the lambda must share it,
    // hence the shared pointer.
    auto state = std::make_shared<State>();
    const int id = StartCoroutine([this, state]() -> bool {
        if (!state->cells) {
            if (!_unlockTile || !GetCurrentScene()) return false;
            state->cells = CellList::Get();
            // Each box is relative to the source cell: with the source at (10, 20), a box at (-1,
            // 0) of size 2 x 2 gives (9, 20), (10, 20), (9, 21), (10, 21).
            for (const engine::BoundsInt& box : GetLocalBoundsList())
                for (int y = 0; y < box.size.y; ++y)
                    for (int x = 0; x < box.size.x; ++x)
                        state->cells->emplace_back(_srcPos.x + box.position.x + x, _srcPos.y + box.position.y + y,
                                                   _srcPos.z + box.position.z);
            if (*state->cells == _lastTilePosList) {
                CellList::Release(std::move(state->cells));
                return false;
            }
            // The old cells are emptied while their list still exists. The new list is stored
            // before the first tile is set, so a clear in the middle of painting covers the whole
            // region.
            RemoveTiles(_lastTilePosList);
            _lastTilePosList.assign(state->cells->begin(), state->cells->end());
            state->noted = engine::Time::GetRealtimeSinceStartup();
        }
        engine::Tilemap* tilemap = GetUnlockTilemap();
        while (tilemap && state->next < state->cells->size()) {
            tilemap->SetTile((*state->cells)[state->next++], _unlockTile.Get());
            const float now = engine::Time::GetRealtimeSinceStartup();
            // The second test keeps the routine from waiting a frame with nothing left to paint;
            // after the last cell it goes straight on to return the list to the pool.
            if (now - state->noted > kPaintBudget && state->next < state->cells->size()) {
                state->noted = now;
                return true;  // the next cell next frame
            }
        }
        CellList::Release(std::move(state->cells));
        _routine = 0;
        return false;
    });
    if (id) _routine = id;
}

void SceneRegionComp::ClearUnlockTile() {
    if (!GetCurrentScene()) return;
    RemoveTiles(_lastTilePosList);
    // With the list empty, a refresh after enabling finds a difference and paints the region
    // again.
    _lastTilePosList.clear();
    StopAllCoroutines();
    _routine = 0;
}

void SceneRegionComp::OnDrawCell(engine::Grid*, engine::Vector3Int) {
    // Editor display only (the diamond's outline); nothing to draw at run time.
}

ENGINE_REGISTER(SceneRegionComp) {
    using M = SceneRegionComp;
    engine::lua::Class<M>("VIror.SceneRegionComp")
        .Base<ObjectBoundCellComp>()
        .Property("_unlockTile", &M::GetUnlockTile, &M::SetUnlockTile)
        .Property("_configId", &M::GetConfigId, &M::SetConfigId)
        .Field("bRefreshTile", &M::bRefreshTile)
        .Property("ConfigId", &M::GetConfigId, &M::SetConfigId)
        .Property("IsServerNode", &M::GetIsServerNode)
        .Property("UnlockTilemap", &M::GetUnlockTilemap)
        .Method("OnTrasformUpdate", &M::OnTrasformUpdate)
        .DocumentOnly({"_unlockTile", "_configId"});
}

}  // namespace VIror
