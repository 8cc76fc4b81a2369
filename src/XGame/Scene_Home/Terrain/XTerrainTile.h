#pragma once
// A terrain of the home city: 16 variant rules indexed by the corner mask of a cell (bit 1 the
// cell's own far vertex, bit 2 the vertex of the cell at -x, bit 4 at -y, bit 8 at -x-y), each a
// list of interchangeable sub-tiles, and the terrain type stored in the home block's terrain layer.
// Stored in bundles as asset type TerrainTile (docs/formats.md). Main thread only.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/tilemap/Tile.h"

namespace VIror {

class XTerrainTile : public engine::Tile {
public:
    static constexpr engine::AssetType StaticType = engine::AssetType::TerrainTile;
    static constexpr int MaxLength = 16;

    struct TilingRule {
        // The variants for one mask; one empty slot at creation.
        std::vector<engine::Ref<engine::TileBase>> m_SubTiles{engine::Ref<engine::TileBase>()};
    };

    explicit XTerrainTile(std::string assetPath = {}) : engine::Tile(engine::AssetType::TerrainTile, std::move(assetPath)) {}
    const char* GetTypeName() const override { return "XTerrainTile"; }

    std::vector<TilingRule> m_TilingRules;
    int m_UserData = 0;

    // The index of the first rule whose sub-tiles hold tile; -1 for null or a tile of no rule.
    // Answers are cached per tile until ResetCache.
    int GetTileIndex(engine::TileBase* tile);
    // The variant of rule index for the cell (the same cell always gets the same variant); null
    // for an index outside the rules or a rule without sub-tiles.
    engine::TileBase* GetTile(int index, engine::Vector3Int position) const;
    void ResetCache() { m_cacheTileIndexMap.clear(); }
    // Placed on a tilemap itself, the terrain shows the first sub-tile of rule 0.
    engine::Sprite* GetSprite(engine::Vector3Int cell) const override;

    // The 32-bit seed of the variant choice at (x, y), 32-bit wrap-around after the first step.
    static int32_t VariantSeed(int x, int y);

private:
    std::unordered_map<int, int> m_cacheTileIndexMap;  // tile instance id -> rule index
};

}  // namespace VIror
