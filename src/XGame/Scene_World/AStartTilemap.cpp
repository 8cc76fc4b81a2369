/*
 * Searches grid paths through a seeker wrapper and paints cells on one tilemap. FindPath refills a
 * single shared result list and can mark it, while the list and single-cell methods write tiles
 * directly, with a null tile emptying a cell. A search needs both the tilemap and the wrapper set
 * beforehand; painting needs only the tilemap. Marks of an earlier search stay until something
 * clears them.
 */
#include "XGame/Scene_World/AStartTilemap.h"

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/AStart/seeker/DebugHexWeightASeekerWarpper.h"
#include "VIror/Scene/SceneContext.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"

namespace VIror {

namespace {
// FindPath returns a reference, so its null answer needs an object that outlives the call.
const std::shared_ptr<AStartTilemap::CellList> kNoList;
}  // namespace

// One list serves every search, so a caller that wants to keep a path must copy the cells, not the
// pointer.
AStartTilemap::AStartTilemap() : _retList(std::make_shared<CellList>()) {}

engine::TileBase* AStartTilemap::GetPreviewTile() const { return _previewTile.Get(); }
void AStartTilemap::SetPreviewTile(engine::TileBase* tile) { _previewTile = tile; }
engine::Tilemap* AStartTilemap::GetTilemap() const { return _tilemap.Get(); }
void AStartTilemap::SetTilemap(engine::Tilemap* tilemap) { _tilemap = tilemap; }

void AStartTilemap::Awake() {
    // With the game running the wrapper is left unset here, and FindPath answers null until
    // SetSeekerWarpper has supplied one.
    if (GameContext::GameMode) return;
    TilemapScene* scene = SceneContext::GetCurrentTilemapScene();
    if (!scene) {
        XDebug::LogError("AStartTilemap {0}: no tilemap scene is current; no path is searched", GetGameObject()->GetName());
        return;
    }
    _seekerWrapper = std::make_shared<DebugHexWeightASeekerWarpper>(scene);
    // The wrapper has to be in place first, since FindPath returns without searching when there is
    // none.
    FindPath(_startPos, _endPos, true);
}

void AStartTilemap::OnDestroy() {
    if (engine::Tilemap* tilemap = _tilemap.Get()) tilemap->ClearAllTiles();
}

const std::shared_ptr<AStartTilemap::CellList>& AStartTilemap::FindPath(engine::Vector3Int startPos,
                                                                         engine::Vector3Int endPos, bool bSetTile) {
    // Returning before the clear leaves the cells of the last search in the list.
    if (!_tilemap || !_seekerWrapper) return kNoList;
    _retList->clear();
    // Passed on before each search, so a changed limit takes effect with the next one.
    if (const auto& seeker = _seekerWrapper->GetSeeker()) seeker->SetMaxStep(_searchMaxStep);
    _seekerWrapper->Search(startPos, endPos, *_retList);
    if (bSetTile) SetPreviewTile(*_retList);
    return _retList;
}

void AStartTilemap::SetPreviewTile(const CellList& tileList) {
    engine::Tilemap* tilemap = _tilemap.Get();
    if (!tilemap) return;
    // The z of a path cell is its weight, so it is dropped: (3, 5, 7) is marked at (3, 5, 0).
    // ClearTile uses z as given and would need (3, 5, 0) to erase that mark.
    for (const engine::Vector3Int& cell : tileList) tilemap->SetTile({cell.x, cell.y, 0}, _previewTile.Get());
}

void AStartTilemap::SetSinglePreviewTile(engine::Vector3Int pos) { SetSingleTile(pos, _previewTile.Get()); }
void AStartTilemap::ClearSinglePreviewTile(engine::Vector3Int pos) { ClearSingleTile(pos); }

void AStartTilemap::SetSingleTile(engine::Vector3Int pos, engine::TileBase* tile) {
    if (engine::Tilemap* tilemap = _tilemap.Get()) tilemap->SetTile(pos, tile);
}

void AStartTilemap::ClearSingleTile(engine::Vector3Int pos) { SetSingleTile(pos, nullptr); }

void AStartTilemap::SetTile(const CellList& tileList, engine::TileBase* tile) {
    engine::Tilemap* tilemap = _tilemap.Get();
    if (!tilemap) return;
    for (const engine::Vector3Int& cell : tileList) tilemap->SetTile(cell, tile);
}

void AStartTilemap::ClearTile(const CellList& tileList) { SetTile(tileList, nullptr); }

ENGINE_REGISTER(AStartTilemap) {
    using M = AStartTilemap;
    using engine::Vector3Int;
    // SetPreviewTile is overloaded on a tile and a cell list, so lambdas pick the overload for
    // each script name.
    engine::lua::Class<M>("VIror.AStartTilemap")
        .Base<engine::Behaviour>()
        .Property("_startPos", &M::GetStartPos, &M::SetStartPos)
        .Property("_endPos", &M::GetEndPos, &M::SetEndPos)
        .Property("_previewTile", &M::GetPreviewTile, [](M& m, engine::TileBase* t) { m.SetPreviewTile(t); })
        .Property("_tilemap", &M::GetTilemap, &M::SetTilemap)
        .Property("_searchMaxStep", &M::GetSearchMaxStep, &M::SetSearchMaxStep)
        .Property("PreviewTile", &M::GetPreviewTile, [](M& m, engine::TileBase* t) { m.SetPreviewTile(t); })
        .Property("SeekerWarpper", &M::GetSeekerWarpper, &M::SetSeekerWarpper)
        .Method("FindPath", &M::FindPath)
        .Method("SetPreviewTile", [](M& m, const std::vector<Vector3Int>& list) { m.SetPreviewTile(list); })
        .Method("SetSinglePreviewTile", &M::SetSinglePreviewTile)
        .Method("ClearSinglePreviewTile", &M::ClearSinglePreviewTile)
        .Method("SetSingleTile", &M::SetSingleTile)
        .Method("ClearSingleTile", &M::ClearSingleTile)
        .Method("SetTile", &M::SetTile)
        .Method("ClearTile", &M::ClearTile)
        .DocumentOnly({"_startPos", "_endPos", "_previewTile", "_tilemap", "_searchMaxStep"});
}

}  // namespace VIror
