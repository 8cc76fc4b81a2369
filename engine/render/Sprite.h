#pragma once
// A sprite: a rectangle of a texture with a pivot, drawn at pixelsPerUnit texture pixels per world
// unit. Sprites are assets: the asset store owns them; holders keep a Ref<Sprite>.
//
// Stored in bundles as asset type Sprite, a JSON object:
//   {"texture": "Assets/Art/ground.png", "rect": [x, y, width, height],
//    "pivot": [0.5, 0.5], "pixelsPerUnit": 100}
// "rect" is required; "texture" may be absent; "pivot" and "pixelsPerUnit" take these defaults.
#include <string>

#include "engine/assets/Asset.h"
#include "engine/math/Geometry.h"

namespace engine {

class Sprite : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::Sprite;

    Sprite() : Asset(AssetType::Sprite, {}) {}
    // rect in texture pixels; pivot normalised within the rect ((0.5, 0.5) is the centre).
    Sprite(std::string name, Rect rect, Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
           std::string assetPath = {});
    const char* GetTypeName() const override { return "Sprite"; }

    // Asset path of the texture the rectangle is cut from (empty for a sprite made in code).
    const std::string& GetTexturePath() const { return m_texturePath; }
    void SetTexturePath(std::string path) { m_texturePath = std::move(path); }
    Rect GetRect() const { return m_rect; }
    Vector2 GetPivot() const { return m_pivot; }
    float GetPixelsPerUnit() const { return m_pixelsPerUnit; }
    // Local bounds in world units, the pivot at the origin.
    Bounds GetBounds() const;

private:
    std::string m_texturePath;
    Rect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100.0f;
};

}  // namespace engine
