#pragma once
// What renderers hand the rasteriser for one camera: triangles already in frame pixels (origin at
// the top-left, y down), each run of triangles with its texture, tint, material and sort key. The
// lists keep their storage from frame to frame, so steady frames allocate nothing. Main thread
// fills it; the band workers only read it.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/render/ShadeInput.h"

namespace engine {

class Texture2D;
class Material;
class MaterialPropertyBlock;
class Renderer;

struct DrawVertex {
    float x, y;  // frame pixels
    float u, v;
};

struct DrawCommand {
    // Sort key: sorting layer value, order in layer, distance along the camera's sort axis (farther
    // first), the renderer's instance id (creation order), then the renderer's own sequence.
    int layer = 0, order = 0;
    float depth = 0;
    int creation = 0, sequence = 0;
    std::uint32_t firstIndex = 0, indexCount = 0;
    const Texture2D* texture = nullptr;  // never null: white when the source has none
    Color tint = Color::White();
    const Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;
    ShadeFunction shade = nullptr;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;  // covered pixels, inclusive, clipped to the frame
};

struct DrawMaterial {
    const Texture2D* texture = nullptr;
    Color tint = Color::White();
    const Material* material = nullptr;
    const MaterialPropertyBlock* block = nullptr;
};

class DrawList {
public:
    // Prepares for a camera: world-to-camera transform, view half sizes, frame size and sort axis.
    void Begin(const Matrix4x4& worldToCamera, float halfWidth, float halfHeight, int frameWidth, int frameHeight,
               Vector3 sortAxis);
    void Clear();

    // Whether world bounds (x and y) overlap the view; renderers test this before any other work.
    bool Visible(const Bounds& world) const;

    // The sort key of the renderer whose geometry follows.
    void SetKey(int layer, int order, Vector3 worldPosition, int creation);
    // Adds triangles of local vertices through localToWorld. Indices outside the vertices are
    // skipped with their triangle. Triangles wholly outside the frame add nothing.
    template <class Index>
    void AddMesh(const Matrix4x4& localToWorld, std::span<const Vector3> vertices, std::span<const Vector2> uv,
                 std::span<const Index> indices, const DrawMaterial& m);
    void AddMesh2D(const Matrix4x4& localToWorld, std::span<const Vector2> vertices, std::span<const Vector2> uv,
                   std::span<const std::uint16_t> indices, const DrawMaterial& m, bool flipX = false, bool flipY = false);
    // A quad of four world corners (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right).
    void AddWorldQuad(const Vector3 corners[4], const Vector2 uv[4], const DrawMaterial& m);

    // Sorts the commands into draw order.
    void Sort();

    const std::vector<DrawVertex>& Vertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& Indices() const { return m_indices; }
    const std::vector<DrawCommand>& Commands() const { return m_commands; }
    int FrameWidth() const { return m_frameW; }
    int FrameHeight() const { return m_frameH; }
    // Pixel centre to world point.
    float WorldX(float px, float py) const { return m_originX + px * m_dxX + py * m_dyX; }
    float WorldY(float px, float py) const { return m_originY + px * m_dxY + py * m_dyY; }

private:
    Matrix4x4 m_worldToCamera;
    float m_halfW = 1, m_halfH = 1;
    int m_frameW = 0, m_frameH = 0;
    Vector3 m_sortAxis{0, 0, 1};
    float m_viewMinX = 0, m_viewMinY = 0, m_viewMaxX = 0, m_viewMaxY = 0;  // world, the view's box
    float m_originX = 0, m_originY = 0, m_dxX = 0, m_dxY = 0, m_dyX = 0, m_dyY = 0;
    DrawCommand m_key;
    std::vector<DrawVertex> m_vertices;
    std::vector<std::uint32_t> m_indices;
    std::vector<DrawCommand> m_commands;

    DrawVertex ToFrame(Vector3 world, Vector2 uv) const;
    void Push(std::uint32_t firstVertex, std::uint32_t vertexCount, std::uint32_t firstIndex, const DrawMaterial& m);
};

}  // namespace engine
