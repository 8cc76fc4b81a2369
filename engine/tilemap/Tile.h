#pragma once
#include "engine/math/Color.h"
#include "engine/tilemap/TileBase.h"

namespace engine {

class Sprite;

// A tile that draws one sprite, tinted by a colour. Stored in bundles as asset type Tile, a JSON
// object {"sprite": "Assets/Art/grass.sprite", "color": [r, g, b, a]}; both fields may be absent
// (no sprite, white). The sprite is an asset of the same bundle.
class Tile : public TileBase {
public:
    static constexpr AssetType StaticType = AssetType::Tile;
    explicit Tile(std::string assetPath = {}) : TileBase(AssetType::Tile, std::move(assetPath)) {}
    const char* GetTypeName() const override { return "Tile"; }
    Sprite* GetSprite(Vector3Int cell) const override;
    Sprite* GetSprite() const;
    void SetSprite(Sprite* sprite);
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }

protected:
    // For tile kinds derived from the plain tile, stored under their own asset type.
    Tile(AssetType type, std::string assetPath) : TileBase(type, std::move(assetPath)) {}

private:
    Ref<Sprite> m_sprite;
    Color m_color = Color::White();
};

}  // namespace engine
