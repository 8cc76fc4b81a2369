/*
 * Paints the cells of a road into a tilemap on enable and clears them on disable. One static map
 * from cell to count serves every instance: OnEnable raises the counts, OnDisable lowers them, and
 * the tilemap is touched only when a cell gains its first holder or loses its last.
 */
#include "XGame/Scene_World/TradeRoadPath.h"

#include "engine/lua/Register.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"

namespace VIror {

std::unordered_map<engine::Vector3Int, int>& TradeRoadPath::ShareCellRef() {
    static std::unordered_map<engine::Vector3Int, int> counts;
    return counts;
}

int TradeRoadPath::GetShareCellCount(engine::Vector3Int cell) {
    const auto found = ShareCellRef().find(cell);
    return found == ShareCellRef().end() ? 0 : found->second;
}

void TradeRoadPath::ResetShareCellRefForTests() { ShareCellRef().clear(); }

engine::Tilemap* TradeRoadPath::GetTilemap() const { return _tilemap.Get(); }
void TradeRoadPath::SetTilemap(engine::Tilemap* tilemap) { _tilemap = tilemap; }
engine::TileBase* TradeRoadPath::GetRoadTile() const { return _tile.Get(); }
void TradeRoadPath::SetRoadTile(engine::TileBase* tile) { _tile = tile; }

void TradeRoadPath::OnEnable() {
    engine::Tilemap* tilemap = _tilemap.Get();
    if (!tilemap) return;
    auto& counts = ShareCellRef();
    for (const engine::Vector3Int& cell : _cellList) {
        // try_emplace stores 1 only for an absent cell; otherwise it returns the existing entry.
        // With two roads over one cell, the first stores 1 and paints, the second makes it 2 and
        // leaves the first road's tile.
        auto [at, added] = counts.try_emplace(cell, 1);
        if (!added) {
            ++at->second;
            continue;
        }
        tilemap->SetTile(cell, _tile.Get());
    }
}

void TradeRoadPath::OnDisable() {
    engine::Tilemap* tilemap = _tilemap.Get();
    if (!tilemap) return;
    auto& counts = ShareCellRef();
    for (const engine::Vector3Int& cell : _cellList) {
        const auto at = counts.find(cell);
        if (at == counts.end()) continue;
        // From a count of 2, the first disable leaves 1 and the tile, the second erases the entry
        // and clears the tile. Erasing, rather than storing 0, lets the next OnEnable see the cell
        // as new and paint it.
        if (at->second <= 1) {
            counts.erase(at);
            tilemap->SetTile(cell, nullptr);
        } else {
            --at->second;
        }
    }
}

ENGINE_REGISTER(TradeRoadPath) {
    using M = TradeRoadPath;
    engine::lua::Class<M>("VIror.TradeRoadPath")
        .Base<engine::Behaviour>()
        .Property("_cellList", &M::GetCellList, &M::SetCellList)
        .Property("_tilemap", &M::GetTilemap, &M::SetTilemap)
        .Property("_tile", &M::GetRoadTile, &M::SetRoadTile)
        .Property("_gizmoSize", &M::GetGizmoSize, &M::SetGizmoSize)
        .Property("CellList", &M::GetCellList, &M::SetCellList)
        .Property("Tilemap", &M::GetTilemap, &M::SetTilemap)
        .Property("RoadTile", &M::GetRoadTile, &M::SetRoadTile)
        .DocumentOnly({"_cellList", "_tilemap", "_tile", "_gizmoSize"});
}

}  // namespace VIror
