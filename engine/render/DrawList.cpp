/*
 * Turns renderers' geometry into frame-pixel triangles and sorted draw commands for one camera.
 * Begin comes first: it empties the lists and derives the view box that Visible tests and the
 * steps from pixels to world. A renderer then calls SetKey, and the Add functions append vertices
 * and indices and end in Push, which makes one command of the new tail or rolls it back. Sort
 * reorders only the commands; they refer to ranges of indices, so the geometry stays in place.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine {

void DrawList::Begin(const Matrix4x4& worldToCamera, float halfWidth, float halfHeight, int frameWidth, int frameHeight,
                     Vector3 sortAxis) {
    Clear();
    m_worldToCamera = worldToCamera;
    // ToFrame divides by the half sizes, so zero or negative ones become a tiny positive number.
    m_halfW = halfWidth > 0 ? halfWidth : 1e-6f;
    m_halfH = halfHeight > 0 ? halfHeight : 1e-6f;
    m_frameW = frameWidth;
    m_frameH = frameHeight;
    m_sortAxis = sortAxis;
    const Matrix4x4 toWorld = worldToCamera.Inverse();
    // All four corners are needed because the camera may be rotated. Half sizes 8 by 4 turned 90
    // degrees about z give a world box of 4 by 8 around the camera.
    const Vector3 corners[4] = {toWorld.MultiplyPoint({-m_halfW, -m_halfH, 0}), toWorld.MultiplyPoint({m_halfW, -m_halfH, 0}),
                                toWorld.MultiplyPoint({-m_halfW, m_halfH, 0}), toWorld.MultiplyPoint({m_halfW, m_halfH, 0})};
    m_viewMinX = m_viewMaxX = corners[0].x;
    m_viewMinY = m_viewMaxY = corners[0].y;
    for (const Vector3& c : corners) {
        m_viewMinX = std::min(m_viewMinX, c.x);
        m_viewMaxX = std::max(m_viewMaxX, c.x);
        m_viewMinY = std::min(m_viewMinY, c.y);
        m_viewMaxY = std::max(m_viewMaxY, c.y);
    }
    // An empty frame counts as one pixel here, to keep the divisions below valid.
    const float w = frameWidth > 0 ? static_cast<float>(frameWidth) : 1.0f;
    const float h = frameHeight > 0 ? static_cast<float>(frameHeight) : 1.0f;
    const Vector3 origin = toWorld.MultiplyPoint({-m_halfW, m_halfH, 0});
    // World step for one pixel to the right: half width 8 over 1600 pixels gives 0.01 units. The
    // step down is negative in camera space because frame y grows downwards and camera y upwards.
    const Vector3 dx = toWorld.MultiplyVector({2 * m_halfW / w, 0, 0});
    const Vector3 dy = toWorld.MultiplyVector({0, -2 * m_halfH / h, 0});
    m_originX = origin.x;
    m_originY = origin.y;
    m_dxX = dx.x;
    m_dxY = dx.y;
    m_dyX = dy.x;
    m_dyY = dy.y;
}

void DrawList::Clear() {
    m_vertices.clear();
    m_indices.clear();
    m_commands.clear();
}

// Touching edges count as overlap and z is ignored. For a rotated camera the box is larger than
// the view, so some bounds outside the view pass; Push still drops what misses the frame.
bool DrawList::Visible(const Bounds& world) const {
    const Vector3 mn = world.Min(), mx = world.Max();
    return mx.x >= m_viewMinX && mn.x <= m_viewMaxX && mx.y >= m_viewMinY && mn.y <= m_viewMaxY;
}

void DrawList::SetKey(int layer, int order, Vector3 worldPosition, int creation) {
    m_key.layer = layer;
    m_key.order = order;
    m_key.depth = Vector3::Dot(worldPosition, m_sortAxis);
    m_key.creation = creation;
    // Restarts the numbering for this renderer; Push counts up from here, so its commands keep the
    // order they were added in.
    m_key.sequence = 0;
}

// Maps camera space to pixels and flips y. With half width 8 and a 1600 pixel frame, camera x of
// -8, 0 and 8 become 0, 800 and 1600; y at +m_halfH becomes row 0.
DrawVertex DrawList::ToFrame(Vector3 world, Vector2 uv) const {
    const Vector3 c = m_worldToCamera.MultiplyPoint(world);
    return {(c.x / m_halfW + 1.0f) * 0.5f * static_cast<float>(m_frameW),
            (1.0f - c.y / m_halfH) * 0.5f * static_cast<float>(m_frameH), uv.x, uv.y};
}

// Callers note both array sizes before appending, so everything from firstVertex and firstIndex to
// the ends belongs to this command. Nothing else may be appended in between.
void DrawList::Push(std::uint32_t firstVertex, std::uint32_t vertexCount, std::uint32_t firstIndex, const DrawMaterial& m) {
    const std::uint32_t indexCount = static_cast<std::uint32_t>(m_indices.size()) - firstIndex;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    // The bounds cover all appended vertices, even those that no kept triangle uses, so the pixel
    // box may be larger than the triangles.
    for (std::uint32_t i = firstVertex; i < firstVertex + vertexCount; ++i) {
        minX = std::min(minX, m_vertices[i].x);
        maxX = std::max(maxX, m_vertices[i].x);
        minY = std::min(minY, m_vertices[i].y);
        maxY = std::max(maxY, m_vertices[i].y);
    }
    DrawCommand c = m_key;
    // Rounding outwards keeps partly covered pixels: 10.3 to 20.2 becomes 10 to 21, then the
    // frame's edges clip it.
    c.minX = std::max(0, static_cast<int>(std::floor(minX)));
    c.minY = std::max(0, static_cast<int>(std::floor(minY)));
    c.maxX = std::min(m_frameW - 1, static_cast<int>(std::ceil(maxX)));
    c.maxY = std::min(m_frameH - 1, static_cast<int>(std::ceil(maxY)));
    // After clipping, geometry off the frame has an inverted box: pixels 1700 to 1750 in a 1600
    // wide frame give minX 1700 and maxX 1599. The tail is cut off again, so rejected geometry
    // leaves no trace in the arrays.
    if (indexCount == 0 || c.minX > c.maxX || c.minY > c.maxY || !(maxX >= minX)) {
        m_vertices.resize(firstVertex);
        m_indices.resize(firstIndex);
        return;
    }
    c.firstIndex = firstIndex;
    c.indexCount = indexCount;
    c.texture = m.texture ? m.texture : Texture2D::GetWhiteTexture();
    c.tint = m.tint;
    c.material = m.material;
    c.block = m.block;
    const Shader* shader = m.material ? m.material->GetShader() : nullptr;
    c.shade = shader ? shader->GetFunction() : &Shader::ShadeSprite;
    // Only commands that are kept use up a number.
    c.sequence = m_key.sequence++;
    m_commands.push_back(c);
}

// Indices are widened to long long before the range check, so negative int indices are caught and
// both index types share one comparison. Vertices without a uv get (0, 0).
template <class Index>
void DrawList::AddMesh(const Matrix4x4& localToWorld, std::span<const Vector3> vertices, std::span<const Vector2> uv,
                       std::span<const Index> indices, const DrawMaterial& m) {
    const auto firstVertex = static_cast<std::uint32_t>(m_vertices.size());
    const auto firstIndex = static_cast<std::uint32_t>(m_indices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        m_vertices.push_back(ToFrame(localToWorld.MultiplyPoint(vertices[i]), i < uv.size() ? uv[i] : Vector2{0, 0}));
    const size_t n = vertices.size();
    // Leftover indices that do not fill a triangle are ignored: 7 indices give 2 triangles.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const auto a = static_cast<long long>(indices[t]), b = static_cast<long long>(indices[t + 1]),
                   c = static_cast<long long>(indices[t + 2]);
        if (a < 0 || b < 0 || c < 0 || a >= static_cast<long long>(n) || b >= static_cast<long long>(n) ||
            c >= static_cast<long long>(n))
            continue;
        // Mesh indices start at 0, but the vertex array is shared by all commands: with 100
        // vertices already present, index 2 becomes 102.
        m_indices.push_back(firstVertex + static_cast<std::uint32_t>(a));
        m_indices.push_back(firstVertex + static_cast<std::uint32_t>(b));
        m_indices.push_back(firstVertex + static_cast<std::uint32_t>(c));
    }
    Push(firstVertex, static_cast<std::uint32_t>(n), firstIndex, m);
}

// The template's body is in this source file, so another index type needs its own instantiation
// here to link.
template void DrawList::AddMesh<int>(const Matrix4x4&, std::span<const Vector3>, std::span<const Vector2>,
                                     std::span<const int>, const DrawMaterial&);
template void DrawList::AddMesh<std::uint16_t>(const Matrix4x4&, std::span<const Vector3>, std::span<const Vector2>,
                                               std::span<const std::uint16_t>, const DrawMaterial&);

void DrawList::AddMesh2D(const Matrix4x4& localToWorld, std::span<const Vector2> vertices, std::span<const Vector2> uv,
                         std::span<const std::uint16_t> indices, const DrawMaterial& m, bool flipX, bool flipY) {
    const auto firstVertex = static_cast<std::uint32_t>(m_vertices.size());
    const auto firstIndex = static_cast<std::uint32_t>(m_indices.size());
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
        // Mirrors about the local origin before the transform, so the flip follows the object's
        // rotation. Flipping one axis reverses the triangles' winding, as the indices stay
        // unchanged.
        const Vector3 local{flipX ? -vertices[i].x : vertices[i].x, flipY ? -vertices[i].y : vertices[i].y, 0};
        m_vertices.push_back(ToFrame(localToWorld.MultiplyPoint(local), i < uv.size() ? uv[i] : Vector2{0, 0}));
    }
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= n || indices[t + 1] >= n || indices[t + 2] >= n) continue;
        for (int k = 0; k < 3; ++k) m_indices.push_back(firstVertex + indices[t + static_cast<size_t>(k)]);
    }
    Push(firstVertex, static_cast<std::uint32_t>(n), firstIndex, m);
}

void DrawList::AddWorldQuad(const Vector3 corners[4], const Vector2 uv[4], const DrawMaterial& m) {
    const auto firstVertex = static_cast<std::uint32_t>(m_vertices.size());
    const auto firstIndex = static_cast<std::uint32_t>(m_indices.size());
    for (int i = 0; i < 4; ++i) m_vertices.push_back(ToFrame(corners[i], uv[i]));
    // Two triangles share the diagonal from corner 0 to corner 3.
    for (std::uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u}) m_indices.push_back(firstVertex + k);
    Push(firstVertex, 4, firstIndex, m);
}

void DrawList::Sort() {
    // std::sort does not keep equal elements in order, so creation and sequence settle ties;
    // without them overlapping draws of equal depth could swap between frames. Layer outranks
    // order: layer 0 with order 5 comes before layer 1 with order 0.
    std::sort(m_commands.begin(), m_commands.end(), [](const DrawCommand& a, const DrawCommand& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        if (a.depth != b.depth) return a.depth > b.depth;  // farther along the sort axis first
        if (a.creation != b.creation) return a.creation < b.creation;
        return a.sequence < b.sequence;
    });
}

}  // namespace engine
