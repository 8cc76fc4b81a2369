#pragma once
#include <vector>

#include "engine/math/Vector.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class TilemapUtil {
public:
    // Puts one tile (null clears) on every listed cell in a single set-tiles call of the tilemap;
    // repeated cells are passed as they are. An empty list or a null tilemap makes no call.
    static void SetTiles(engine::Tilemap* tilemap, const std::vector<engine::Vector3Int>& posList, engine::TileBase* tile);
};

}  // namespace VIror
