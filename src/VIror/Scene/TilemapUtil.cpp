/*
 * Spreads one tile over many cells in a single batch call and offers that to Lua.
 */
#include "VIror/Scene/TilemapUtil.h"

#include "engine/lua/Register.h"
#include "engine/tilemap/TileBase.h"
#include "engine/tilemap/Tilemap.h"

namespace VIror {

void TilemapUtil::SetTiles(engine::Tilemap* tilemap, const std::vector<engine::Vector3Int>& posList,
                           engine::TileBase* tile) {
    if (!tilemap || posList.empty()) return;
    // Cells and tiles have equal length: three cells give three copies of the pointer.
    const std::vector<engine::TileBase*> tiles(posList.size(), tile);
    tilemap->SetTiles(posList, tiles);
}

ENGINE_REGISTER(TilemapUtil) {
    engine::lua::Class<TilemapUtil>("VIror.TilemapUtil").Static("SetTiles", &TilemapUtil::SetTiles);
}

}  // namespace VIror
