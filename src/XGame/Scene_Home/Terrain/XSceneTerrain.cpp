/*
 * Keeps no paint data of its own: the tiles on the layers are the record. A tile is turned into
 * its corner mask by GetTileIndex, one bit is set or cleared, and GetTile turns the new mask back
 * into a tile. Paint sets the vertex on the terrain's own layer and clears it on the others, while
 * Erase clears it on each layer. Clearing and the type query both go through CheckTilePosition, so
 * they agree on what counts as painted. The pair list supplies both the layer of a terrain and the
 * terrains a tile can be matched to.
 */
#include "XGame/Scene_Home/Terrain/XSceneTerrain.h"

#include "XGame/Scene_Home/Terrain/XTerrainTile.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"
#include "engine/tilemap/Tilemap.h"

namespace VIror {

namespace {
using engine::Vector3Int;
// kCorner and kBit are read in step: the tile at p + kCorner[i] shows the vertex of p as bit
// kBit[i]. Painting (5, 5) sets bit 1 on (5, 5), bit 2 on (6, 5), bit 4 on (5, 6) and bit 8 on (6,
// 6).
constexpr Vector3Int kCorner[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
constexpr int kBit[4] = {1, 2, 4, 8};
}  // namespace

const XSceneTerrain::PairList& XSceneTerrain::GetTilePairList() {
    if (!_tilePairList) _tilePairList = std::make_shared<std::vector<std::shared_ptr<XTilePair>>>();
    return _tilePairList;
}

engine::Tilemap* XSceneTerrain::GetLayer(int i) const {
    switch (i) {
        case 0: return _layer0.Get();
        case 1: return _layer1.Get();
        case 2: return _layer2.Get();
        case 3: return _layer3.Get();
        default: return nullptr;
    }
}

void XSceneTerrain::SetLayer(int i, engine::Tilemap* tilemap) {
    switch (i) {
        case 0: _layer0 = tilemap; break;
        case 1: _layer1 = tilemap; break;
        case 2: _layer2 = tilemap; break;
        case 3: _layer3 = tilemap; break;
        default: throw engine::Error("XSceneTerrain: layer " + std::to_string(i) + " is not one of 0 to 3");
    }
}

const std::vector<engine::Ref<engine::Tilemap>>& XSceneTerrain::GetLayers() {
    // Unset layers are skipped, so an index in this list can be lower than the field's number:
    // with _layer1 unset, _layer2 sits at index 1. Once filled the list is kept, so the layers
    // have to be set before the first paint, erase or query.
    if (_layers.empty())
        for (int i = 0; i < 4; ++i)
            if (engine::Tilemap* t = GetLayer(i)) _layers.emplace_back(t);
    return _layers;
}

int XSceneTerrain::GetLayerId(XTerrainTile* tile) {
    for (const auto& pair : *GetTilePairList())
        if (pair && tile && pair->tile.Get() == tile) return pair->layer;
    // Paint uses this answer too, so a terrain without a pair is painted on the first layer.
    return 0;
}

XTerrainTile* XSceneTerrain::TerrainOf(engine::TileBase* tile) {
    for (const auto& pair : *GetTilePairList()) {
        XTerrainTile* terrain = pair ? pair->tile.Get() : nullptr;
        if (terrain && terrain->GetTileIndex(tile) >= 0) return terrain;
    }
    return nullptr;
}

void XSceneTerrain::SetTileRaw(engine::Tilemap* tilemap, Vector3Int cell, XTerrainTile* terrain, int bit) {
    engine::TileBase* current = tilemap->GetTile(cell);
    // An empty cell counts as mask 0 and takes the terrain's first corner. A tile showing mask 3
    // that gets bit 4 becomes the variant of rule 7; the other corners are kept.
    const int mask = current ? terrain->GetTileIndex(current) : 0;
    if (mask < 0 || (mask & bit) != 0) return;  // another terrain's tile, or the corner is painted
    tilemap->SetTile(cell, terrain->GetTile(mask | bit, cell));
}

void XSceneTerrain::SetTiles(engine::Tilemap* tilemap, Vector3Int p, XTerrainTile* terrain) {
    for (int i = 0; i < 4; ++i) SetTileRaw(tilemap, p + kCorner[i], terrain, kBit[i]);
}

bool XSceneTerrain::CheckTilePosition(engine::Tilemap* tilemap, Vector3Int p, XTerrainTile*& terrain) {
    terrain = nullptr;
    if (!tilemap) return false;
    engine::TileBase* tiles[4];
    for (int i = 0; i < 4; ++i)
        if (!(tiles[i] = tilemap->GetTile(p + kCorner[i]))) return false;
    XTerrainTile* found = nullptr;
    for (engine::TileBase* t : tiles) {
        if (!found) {
            found = TerrainOf(t);
        } else if (found->GetTileIndex(t) < 0) {
            return false;
        }
    }
    if (!found) return false;
    // When the tile at p matches no listed terrain, found comes from a later tile and this index
    // is -1, so the vertex counts as unpainted. Only the tile at p has its bit tested; the other
    // three need only belong to the same terrain.
    const int mask = found->GetTileIndex(tiles[0]);
    if (mask < 0 || (mask & 1) == 0) return false;
    terrain = found;
    return true;
}

void XSceneTerrain::ClearTileRaw(engine::Tilemap* tilemap, Vector3Int cell, XTerrainTile* terrain, int bit) {
    const int mask = terrain->GetTileIndex(tilemap->GetTile(cell));
    // Skips both a tile of another terrain (-1) and one that shows no painted corner (0).
    if (mask <= 0) return;
    const int rest = mask & ~bit;
    // Clearing bit 4 of mask 5 leaves the variant of rule 1; clearing it from mask 4 leaves
    // nothing, and the cell is emptied instead of getting the tile of rule 0.
    tilemap->SetTile(cell, rest == 0 ? nullptr : terrain->GetTile(rest, cell));
}

void XSceneTerrain::ClearTiles(engine::Tilemap* tilemap, Vector3Int p) {
    XTerrainTile* terrain = nullptr;
    if (!CheckTilePosition(tilemap, p, terrain)) return;
    for (int i = 0; i < 4; ++i) ClearTileRaw(tilemap, p + kCorner[i], terrain, kBit[i]);
}

void XSceneTerrain::Paint(engine::TileBase* tile, Vector3Int position) {
    auto* terrain = dynamic_cast<XTerrainTile*>(tile);
    if (!terrain) return;
    const auto& layers = GetLayers();
    const int layer = GetLayerId(terrain);
    // Tested before the loop, so a terrain with an unusable layer index does not clear the vertex
    // on the other layers either.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return;
    for (int i = static_cast<int>(layers.size()) - 1; i >= 0; --i) {
        engine::Tilemap* tilemap = layers[static_cast<size_t>(i)].Get();
        if (!tilemap) continue;
        if (i == layer)
            SetTiles(tilemap, position, terrain);
        else
            ClearTiles(tilemap, position);
    }
}

void XSceneTerrain::Erase(Vector3Int position) {
    const auto& layers = GetLayers();
    for (int i = static_cast<int>(layers.size()) - 1; i >= 0; --i)
        if (engine::Tilemap* tilemap = layers[static_cast<size_t>(i)].Get()) ClearTiles(tilemap, position);
}

uint8_t XSceneTerrain::GetTerrainTypeByPos(Vector3Int position) {
    const auto& layers = GetLayers();
    for (int i = static_cast<int>(layers.size()) - 1; i >= 0; --i) {
        XTerrainTile* terrain = nullptr;
        if (CheckTilePosition(layers[static_cast<size_t>(i)].Get(), position, terrain))
            return static_cast<uint8_t>(terrain->m_UserData);
    }
    return 0;
}

ENGINE_REGISTER(XSceneTerrain) {
    engine::lua::Class<XTilePair>("VIror.XTilePair")
        .Constructor<>()
        .Field("description", &XTilePair::description)
        .Property("tile", [](XTilePair& p) { return p.tile.Get(); }, [](XTilePair& p, XTerrainTile* t) { p.tile = t; })
        .Field("layer", &XTilePair::layer);
    using T = XSceneTerrain;
    auto cls = engine::lua::Class<T>("VIror.XSceneTerrain");
    cls.Base<engine::Behaviour>()
        .Property("TilePairList", &T::GetTilePairList, &T::SetTilePairList)
        .Property("Layers", [](T& t) {
            // Scripts get a separate list of plain pointers, so editing it does not change
            // _layers.
            std::vector<engine::Tilemap*> out;
            for (const auto& l : t.GetLayers()) out.push_back(l.Get());
            return out;
        })
        .Method("Paint", &T::Paint)
        .Method("Erase", &T::Erase)
        .Method("GetTerrainTypeByPos", &T::GetTerrainTypeByPos)
        .Method("GetLayerId", &T::GetLayerId);
    cls.Property("_layer0", [](T& t) { return t.GetLayer(0); }, [](T& t, engine::Tilemap* m) { t.SetLayer(0, m); });
    cls.Property("_layer1", [](T& t) { return t.GetLayer(1); }, [](T& t, engine::Tilemap* m) { t.SetLayer(1, m); });
    cls.Property("_layer2", [](T& t) { return t.GetLayer(2); }, [](T& t, engine::Tilemap* m) { t.SetLayer(2, m); });
    cls.Property("_layer3", [](T& t) { return t.GetLayer(3); }, [](T& t, engine::Tilemap* m) { t.SetLayer(3, m); });
}

}  // namespace VIror
