#pragma once
// Tile assets: what a tilemap cell holds. Tiles are shared: one tile object sits on any number of
// cells; the asset store owns it and a tilemap keeps only a weak reference (a destroyed tile
// reads as an empty cell). Main thread.
#include <cstdint>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/math/Vector.h"

namespace engine {

class Sprite;

class TileBase : public Asset {
public:
    TileBase(AssetType type, std::string assetPath) : Asset(type, std::move(assetPath)) {}
    const char* GetTypeName() const override { return "TileBase"; }
    // The sprite drawn at a cell; null draws nothing.
    virtual Sprite* GetSprite(Vector3Int cell) const {
        (void)cell;
        return nullptr;
    }

private:
    friend class Tilemap;
    // The palette that placed this tile last (a tilemap's id and palette generation, 0 for none)
    // and the tile's index in it: a run of writes of this tile into that tilemap skips the
    // palette look-up. Written and read by Tilemap only.
    std::uint64_t m_paletteOwner = 0;
    std::uint32_t m_paletteIndex = 0;
};

}  // namespace engine
