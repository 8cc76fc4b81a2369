/*
 * Paints or empties the tilemap cells covered by the object's rectangles, using the same loop for
 * both. Enabling lights nothing, so a region that was disabled stays dark until
 * SetRegionLight(true) is called again.
 */
#include "XGame/Scene_World/TradeCityRegion.h"

#include "engine/lua/Register.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"

namespace VIror {

engine::Tilemap* TradeCityRegion::GetTilemap() const { return _tilemap.Get(); }
void TradeCityRegion::SetTilemap(engine::Tilemap* tilemap) { _tilemap = tilemap; }
engine::TileBase* TradeCityRegion::GetRegionTile() const { return _tile.Get(); }
void TradeCityRegion::SetRegionTile(engine::TileBase* tile) { _tile = tile; }

void TradeCityRegion::SetRegionLight(bool bLight) {
    engine::Tilemap* tilemap = _tilemap.Get();
    if (!tilemap) return;
    // A null tile empties the cells, so lighting a region whose tile is unset clears it too.
    engine::TileBase* tile = bLight ? _tile.Get() : nullptr;
    // Far edges are excluded: a rectangle at (2, 3) of size 2 by 1 covers (2, 3) and (3, 3). Only
    // the layer at position.z is written, whatever the size in z, and a zero width or height
    // writes nothing.
    for (const engine::BoundsInt& rect : GetBoundsList())
        for (int i = 0; i < rect.size.y; ++i)
            for (int j = 0; j < rect.size.x; ++j)
                tilemap->SetTile({rect.position.x + j, rect.position.y + i, rect.position.z}, tile);
}

void TradeCityRegion::OnEnable() { ObjectBoundCellComp::OnEnable(); }

void TradeCityRegion::OnDisable() {
    ObjectBoundCellComp::OnDisable();
    SetRegionLight(false);
}

ENGINE_REGISTER(TradeCityRegion) {
    using M = TradeCityRegion;
    engine::lua::Class<M>("VIror.TradeCityRegion")
        .Base<ObjectBoundCellComp>()
        .Property("_tilemap", &M::GetTilemap, &M::SetTilemap)
        .Property("_tile", &M::GetRegionTile, &M::SetRegionTile)
        .Property("Tilemap", &M::GetTilemap, &M::SetTilemap)
        .Property("RegionTile", &M::GetRegionTile, &M::SetRegionTile)
        .Method("SetRegionLight", &M::SetRegionLight)
        .DocumentOnly({"_tilemap", "_tile"});
}

}  // namespace VIror
