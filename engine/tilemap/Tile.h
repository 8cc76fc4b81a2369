#pragma once
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/tilemap/TileBase.h"

namespace engine {

class Sprite;

// A tile that draws one sprite, tinted by a colour.
class Tile : public TileBase {
public:
    const char* GetTypeName() const override { return "Tile"; }
    Sprite* GetSprite(Vector3Int cell) const override;
    Sprite* GetSprite() const;
    void SetSprite(Sprite* sprite);
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }

private:
    Ref<Sprite> m_sprite;
    Color m_color = Color::White();
};

}  // namespace engine
