/*
 * Turns a list of points into textured quads, one or more per segment, lying across the line in
 * the XY plane. Draw resolves the material once, then for each segment works out width, colour and
 * tiling and hands the quads to the draw list. Bounds and quads both go through WorldPoint, so
 * they agree on whether points are local or in world space. The script bindings for the renderer
 * and its texture mode close the file.
 */
#include "engine/render/LineRenderer.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {
// Limits the quads that a long, very thin tiled segment can produce.
constexpr int kMaxTiles = 4096;
}  // namespace

void LineRenderer::SetPositionCount(int count) { m_points.resize(static_cast<size_t>(std::max(count, 0))); }

Vector3 LineRenderer::GetPosition(int index) const {
    // A bad index reads as zero, which a caller cannot tell from a point at the origin.
    return index >= 0 && index < GetPositionCount() ? m_points[static_cast<size_t>(index)] : Vector3::Zero();
}

void LineRenderer::SetPosition(int index, Vector3 p) {
    if (index >= 0 && index < GetPositionCount()) m_points[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::WorldPoint(size_t i) const {
    return m_worldSpace ? m_points[i] : GetTransform()->TransformPoint(m_points[i]);
}

Bounds LineRenderer::GetBounds() const {
    // With no points the bounds shrink to the object's own position.
    if (m_points.empty()) return Bounds(GetTransform()->GetPosition(), Vector3::Zero());
    Bounds b(WorldPoint(0), Vector3::Zero());
    for (size_t i = 1; i < m_points.size(); ++i) b.Encapsulate(WorldPoint(i));
    // Half the wider end's width, the furthest a quad corner can lie from the line. It widens x
    // and y only, because Draw offsets corners in that plane and leaves z alone.
    const float w = std::max(m_startWidth, m_endWidth) * std::fabs(m_widthMultiplier) * 0.5f;
    b.extents = b.extents + Vector3{w, w, 0};
    return b;
}

void LineRenderer::Draw(DrawList& list) const {
    // Besides having nothing to draw, an empty list would make the unsigned size() - 1 below wrap
    // round.
    if (m_points.size() < 2) return;
    const Material* material = GetSharedMaterial();
    DrawMaterial look;
    MaterialLook(material, nullptr, look.texture, look.tint);
    look.material = material;
    look.block = PropertyBlock();
    // look.tint is overwritten for each segment, so the material's tint is kept apart; otherwise
    // the line colours would multiply up from segment to segment.
    const Color baseTint = look.tint;
    const size_t segments = m_points.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Vector3 a = WorldPoint(i), b = WorldPoint(i + 1);
        const float dx = b.x - a.x, dy = b.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        // Length is measured in XY, so a segment that only changes z is skipped too. Without this
        // the normal below would divide by 0.
        if (len <= 0) continue;
        // Progress goes by point index, not distance: with three points the middle one is at 0.5
        // wherever it lies.
        const float ta = static_cast<float>(i) / static_cast<float>(segments);
        const float tb = static_cast<float>(i + 1) / static_cast<float>(segments);
        // wa and wb are half widths at the segment's two ends. From width 0.2 to 0.4 over two
        // segments with multiplier 1, the first segment gets 0.1 and 0.15.
        const float wa = (m_startWidth + (m_endWidth - m_startWidth) * ta) * m_widthMultiplier * 0.5f;
        const float wb = (m_startWidth + (m_endWidth - m_startWidth) * tb) * m_widthMultiplier * 0.5f;
        // The direction turned a quarter turn anticlockwise and scaled to length 1, so adding it
        // times a half width reaches the edge of the band.
        const float nx = -dy / len, ny = dx / len;
        // One colour for the whole segment: two segments take the blend at 0.25 and 0.75.
        look.tint = baseTint * Color::Lerp(m_startColor, m_endColor, (ta + tb) * 0.5f);
        // Tiled: equal pieces of at most one width of line (at most kMaxTiles a segment), each showing
        // as much of the texture as its length is of a width.
        const float tileLength = std::fabs(wa + wb);
        // Two half widths add up to the segment's mean full width. A segment 2.5 long and 1 wide
        // gives ceil(2.5) = 3 pieces, each 0.833 long and showing 0.833 of the texture. The cap is
        // applied while the count is still a float, so a huge ratio never reaches the cast to int.
        int pieces = 1;
        if (m_textureMode == LineTextureMode::Tile && tileLength > 0)
            pieces = static_cast<int>(std::min(std::ceil(len / tileLength), static_cast<float>(kMaxTiles)));
        for (int k = 0; k < pieces; ++k) {
            const float f0 = static_cast<float>(k) / static_cast<float>(pieces);
            const float f1 = static_cast<float>(k + 1) / static_cast<float>(pieces);
            const float w0 = wa + (wb - wa) * f0, w1 = wa + (wb - wa) * f1;
            const Vector3 p0 = a + (b - a) * f0, p1 = a + (b - a) * f1;
            // More than one piece implies Tile with a tileLength above 0, so the division is never
            // by 0. The min matters when kMaxTiles makes pieces longer than one width: each then
            // shows the whole texture, stretched.
            const float u1 = pieces > 1 || (m_textureMode == LineTextureMode::Tile && tileLength > 0)
                                 ? std::min(1.0f, len / static_cast<float>(pieces) / tileLength)
                                 : 1.0f;
            const Vector2 uv[4] = {{0, 1}, {u1, 1}, {0, 0}, {u1, 0}};
            // Same order as uv: start and end on the normal's side (v = 1), then start and end on
            // the other side (v = 0).
            const Vector3 corners[4] = {{p0.x + nx * w0, p0.y + ny * w0, p0.z}, {p1.x + nx * w1, p1.y + ny * w1, p1.z},
                                        {p0.x - nx * w0, p0.y - ny * w0, p0.z}, {p1.x - nx * w1, p1.y - ny * w1, p1.z}};
            list.AddWorldQuad(corners, uv, look);
        }
    }
}

// The material property is the shared material, the same one Draw reads.
ENGINE_REGISTER(LineRenderer) {
    lua::Class<LineRenderer>("engine.LineRenderer").Base<Renderer>()
        .Property("positionCount", &LineRenderer::GetPositionCount, &LineRenderer::SetPositionCount)
        .Property("useWorldSpace", &LineRenderer::GetUseWorldSpace, &LineRenderer::SetUseWorldSpace)
        .Property("startWidth", &LineRenderer::GetStartWidth, &LineRenderer::SetStartWidth)
        .Property("endWidth", &LineRenderer::GetEndWidth, &LineRenderer::SetEndWidth)
        .Property("widthMultiplier", &LineRenderer::GetWidthMultiplier, &LineRenderer::SetWidthMultiplier)
        .Property("startColor", &LineRenderer::GetStartColor, &LineRenderer::SetStartColor)
        .Property("endColor", &LineRenderer::GetEndColor, &LineRenderer::SetEndColor)
        .Property("textureMode", &LineRenderer::GetTextureMode, &LineRenderer::SetTextureMode)
        .Property("material", &LineRenderer::GetSharedMaterial, &LineRenderer::SetSharedMaterial)
        .Method("SetPosition", &LineRenderer::SetPosition)
        .Method("GetPosition", &LineRenderer::GetPosition)
        .Method("SetPositions", &LineRenderer::SetPositions)
        .Method("GetPositions", &LineRenderer::GetPositions);
}

ENGINE_REGISTER(LineTextureMode) {
    lua::Enum<LineTextureMode>("engine.LineTextureMode")
        .Value("Stretch", LineTextureMode::Stretch)
        .Value("Tile", LineTextureMode::Tile);
}

}  // namespace engine
