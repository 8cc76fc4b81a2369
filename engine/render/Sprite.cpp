#include "engine/render/Sprite.h"

namespace engine {

Sprite::Sprite(std::string name, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : m_rect(rect), m_pivot(pivot), m_pixelsPerUnit(pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f) {
    SetName(std::move(name));
}

Bounds Sprite::GetBounds() const {
    const float w = m_rect.width / m_pixelsPerUnit, h = m_rect.height / m_pixelsPerUnit;
    const Vector3 size{w, h, 0};
    const Vector3 center{(0.5f - m_pivot.x) * w, (0.5f - m_pivot.y) * h, 0};
    return Bounds(center, size);
}

}  // namespace engine
