#pragma once
// A sprite: a rectangle of a texture with a pivot, drawn at pixelsPerUnit texture pixels per world
// unit. Sprites are assets: the asset store owns them; holders keep a Ref<Sprite>.
//
// Stored in bundles as asset type Sprite, a JSON object:
//   {"texture": "Assets/Art/ground.png", "rect": [x, y, width, height],
//    "pivot": [0.5, 0.5], "pixelsPerUnit": 100}
// "rect" is required; "texture" may be absent; "pivot" and "pixelsPerUnit" take these defaults.
// A texture named by "texture" is an asset of the same bundle; a sprite whose texture is missing
// still loads (it draws white) and its load logs nothing.
//
// Geometry: a quad of four vertices in local units (0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right), the pivot at the origin, with the texture coordinates of the rectangle and two
// triangles (0, 1, 3) and (0, 3, 2). It is rebuilt when the texture changes.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Geometry.h"

namespace engine {

class Texture2D;

class Sprite : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::Sprite;

    Sprite() : Asset(AssetType::Sprite, {}) { BuildGeometry(); }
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
    // The pivot in pixels from the rectangle's bottom-left corner.
    Vector2 GetPivotPixels() const { return {m_pivot.x * m_rect.width, m_pivot.y * m_rect.height}; }

    // Null when the sprite has none or it was destroyed (the renderer then draws white).
    Texture2D* GetTexture() const;
    void SetTexture(Texture2D* texture);
    const std::vector<Vector2>& GetVertices() const { return m_vertices; }
    const std::vector<Vector2>& GetUV() const { return m_uv; }
    const std::vector<std::uint16_t>& GetTriangles() const { return m_triangles; }

private:
    std::string m_texturePath;
    Ref<Texture2D> m_texture;
    std::vector<Vector2> m_vertices, m_uv;
    std::vector<std::uint16_t> m_triangles;
    void BuildGeometry();
    Rect m_rect;
    Vector2 m_pivot{0.5f, 0.5f};
    float m_pixelsPerUnit = 100.0f;
};

}  // namespace engine
