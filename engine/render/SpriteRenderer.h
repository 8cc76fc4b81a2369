#pragma once
// Draws a sprite at its object's transform, tinted by a colour and mirrored about the sprite's pivot
// by the flips. The material (the default sprite shader when none is set) may replace the texture
// through "_MainTex" only when the sprite has none. Main thread.
#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

class Sprite;

class SpriteRenderer : public Renderer {
public:
    const char* GetTypeName() const override { return "SpriteRenderer"; }

    Sprite* GetSprite() const;
    void SetSprite(Sprite* sprite);
    Color GetColor() const { return m_color; }
    void SetColor(Color c) { m_color = c; }
    bool GetFlipX() const { return m_flipX; }
    void SetFlipX(bool v) { m_flipX = v; }
    bool GetFlipY() const { return m_flipY; }
    void SetFlipY(bool v) { m_flipY = v; }

    Bounds GetBounds() const override;
    void Draw(DrawList& list) const override;

private:
    Ref<Sprite> m_sprite;
    Color m_color = Color::White();
    bool m_flipX = false, m_flipY = false;
};

}  // namespace engine
