#pragma once
// The home city's ground painter. A terrain is painted by grid vertex: the vertex of cell P is the
// corner shared by P, P + (1, 0), P + (0, 1) and P + (1, 1), and each of those four tiles shows,
// as one of its terrain's 16 variants, which of its four corners are painted. Each terrain lives on
// its own layer (XTilePair); painting a vertex with one terrain clears it on the other layers.
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/lua/Convert.h"
#include "engine/math/Vector.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class XTerrainTile;

// Binds a terrain to the index of its layer in XSceneTerrain.Layers.
class XTilePair {
public:
    std::string description;
    engine::Ref<XTerrainTile> tile;
    int layer = 0;
};

class XSceneTerrain : public engine::Behaviour {
public:
    using PairList = engine::lua::SharedList<std::shared_ptr<XTilePair>>;

    const char* GetTypeName() const override { return "XSceneTerrain"; }

    // The pair list; an empty one is made on first use when none was set.
    const PairList& GetTilePairList();
    void SetTilePairList(PairList list) { _tilePairList = std::move(list); }
    engine::Tilemap* GetLayer(int i) const;
    void SetLayer(int i, engine::Tilemap* tilemap);
    // Filled on first use, while empty, with the set ones of _layer0 to _layer3 in that order.
    const std::vector<engine::Ref<engine::Tilemap>>& GetLayers();

    // Paints the vertex at position with the terrain tile (nothing for a non-terrain tile or a
    // layer index outside the layers).
    void Paint(engine::TileBase* tile, engine::Vector3Int position);
    // Clears the vertex on every layer where it is fully painted.
    void Erase(engine::Vector3Int position);
    // The terrain type at the vertex, from the top layer down; 0 when none.
    uint8_t GetTerrainTypeByPos(engine::Vector3Int position);
    // The layer of the first pair naming the terrain; 0 when no pair names it.
    int GetLayerId(XTerrainTile* tile);

    // The vertex test: true and the terrain when the four tiles around the vertex are present, of
    // one terrain of the pairs, and the tile at P has its own vertex bit.
    bool CheckTilePosition(engine::Tilemap* tilemap, engine::Vector3Int p, XTerrainTile*& terrain);

private:
    void SetTileRaw(engine::Tilemap* tilemap, engine::Vector3Int cell, XTerrainTile* terrain, int bit);
    void SetTiles(engine::Tilemap* tilemap, engine::Vector3Int p, XTerrainTile* terrain);
    void ClearTileRaw(engine::Tilemap* tilemap, engine::Vector3Int cell, XTerrainTile* terrain, int bit);
    void ClearTiles(engine::Tilemap* tilemap, engine::Vector3Int p);
    // The first pair's terrain that has a rule holding tile; null when none.
    XTerrainTile* TerrainOf(engine::TileBase* tile);

    PairList _tilePairList;
    engine::Ref<engine::Tilemap> _layer0, _layer1, _layer2, _layer3;
    std::vector<engine::Ref<engine::Tilemap>> _layers;
};

}  // namespace VIror
