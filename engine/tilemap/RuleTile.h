#pragma once
#include "engine/core/Object.h"
#include "engine/tilemap/TileBase.h"

namespace engine {

class Sprite;

// A rule-based tile (roads, walls, fog, blocks, snow). It draws its default sprite and carries an
// int user-data value, the game's type id of the tile, set in the asset.
class RuleTile : public TileBase {
public:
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
