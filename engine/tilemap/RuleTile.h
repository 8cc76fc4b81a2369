#pragma once
#include <string>

#include "engine/tilemap/TileBase.h"

namespace engine {

class Sprite;

// A rule-based tile (roads, walls, fog, blocks, snow). It draws its default sprite and carries an
// int user-data value, the game's type id of the tile, set in the asset. Stored in bundles as asset
// type RuleTile, a JSON object {"defaultSprite": "Assets/Art/road.sprite", "userData": 3}; both
// fields may be absent (no sprite, 0). The sprite is an asset of the same bundle.
class RuleTile : public TileBase {
public:
    static constexpr AssetType StaticType = AssetType::RuleTile;
    explicit RuleTile(std::string assetPath = {}) : TileBase(AssetType::RuleTile, std::move(assetPath)) {}
    const char* GetTypeName() const override { return "RuleTile"; }
    Sprite* GetSprite(Vector3Int cell) const override;
    Sprite* GetDefaultSprite() const;
    void SetDefaultSprite(Sprite* sprite);

    // The type id; scripts and the scene code read it under this name.
    int m_UserData = 0;

private:
    Ref<Sprite> m_defaultSprite;
};

}  // namespace engine
