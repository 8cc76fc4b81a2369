#pragma once
// Tile assets: what a tilemap cell holds. Tiles are shared: one tile object sits on any number of
// cells; the asset store owns it and a tilemap keeps only a weak reference (a destroyed tile
// reads as an empty cell). Main thread.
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
};

}  // namespace engine
