#include "engine/render/LineRenderer.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace engine {

void LineRenderer::SetPositionCount(int count) { m_points.resize(static_cast<size_t>(std::max(count, 0))); }

Vector3 LineRenderer::GetPosition(int index) const {
    return index >= 0 && index < GetPositionCount() ? m_points[static_cast<size_t>(index)] : Vector3::Zero();
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < GetPositionCount()) m_points[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::WorldPoint(size_t i) const {
    return m_worldSpace ? m_points[i] : GetTransform()->TransformPoint(m_points[i]);
}

Bounds LineRenderer::GetBounds() const {
    if (m_points.empty()) return Bounds(GetTransform()->GetPosition(), Vector3::Zero());
    Bounds b(WorldPoint(0), Vector3::Zero());
    for (size_t i = 1; i < m_points.size(); ++i) b.Encapsulate(WorldPoint(i));
    const float w = std::max(m_startWidth, m_endWidth) * std::fabs(m_widthMultiplier) * 0.5f;
    b.extents = b.extents + Vector3{w, w, 0};
    return b;
}

void LineRenderer::Draw(DrawList& list) const {
    if (m_points.size() < 2) return;
    const Material* material = GetSharedMaterial();
    DrawMaterial look;
    MaterialLook(material, nullptr, look.texture, look.tint);
    look.material = material;
    look.block = PropertyBlock();
    const Color baseTint = look.tint;
    const size_t segments = m_points.size() - 1;
    const Vector2 uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    for (size_t i = 0; i < segments; ++i) {
        const Vector3 a = WorldPoint(i), b = WorldPoint(i + 1);
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        if (len <= 0) continue;
        const float ta = static_cast<float>(i) / static_cast<float>(segments);
        const float tb = static_cast<float>(i + 1) / static_cast<float>(segments);
        const float wa = (m_startWidth + (m_endWidth - m_startWidth) * ta) * m_widthMultiplier * 0.5f;
        const float wb = (m_startWidth + (m_endWidth - m_startWidth) * tb) * m_widthMultiplier * 0.5f;
        const float nx = -dy / len, ny = dx / len;
        const Vector3 corners[4] = {{a.x + nx * wa, a.y + ny * wa, a.z}, {b.x + nx * wb, b.y + ny * wb, b.z},
                                    {a.x - nx * wa, a.y - ny * wa, a.z}, {b.x - nx * wb, b.y - ny * wb, b.z}};
        look.tint = baseTint * Color::Lerp(m_startColor, m_endColor, (ta + tb) * 0.5f);
        list.AddWorldQuad(corners, uv, look);
    }
}

ENGINE_REGISTER(LineRenderer) {
    lua::Class<LineRenderer>("engine.LineRenderer").Base<Renderer>()
        .Property("positionCount", &LineRenderer::GetPositionCount, &LineRenderer::SetPositionCount)
        .Property("useWorldSpace", &LineRenderer::GetUseWorldSpace, &LineRenderer::SetUseWorldSpace)
        .Property("startWidth", &LineRenderer::GetStartWidth, &LineRenderer::SetStartWidth)
        .Property("endWidth", &LineRenderer::GetEndWidth, &LineRenderer::SetEndWidth)
        .Property("widthMultiplier", &LineRenderer::GetWidthMultiplier, &LineRenderer::SetWidthMultiplier)
        .Property("startColor", &LineRenderer::GetStartColor, &LineRenderer::SetStartColor)
        .Property("endColor", &LineRenderer::GetEndColor, &LineRenderer::SetEndColor)
        .Property("material", &LineRenderer::GetSharedMaterial, &LineRenderer::SetSharedMaterial)
        .Method("SetPosition", &LineRenderer::SetPosition)
        .Method("GetPosition", &LineRenderer::GetPosition)
        .Method("SetPositions", &LineRenderer::SetPositions)
        .Method("GetPositions", &LineRenderer::GetPositions);
}

}  // namespace engine
