#pragma once
// A triangle mesh: 3D vertices (the renderer uses x and y), texture coordinates in channel 0, and
// sub-meshes of int triangle indices. Meshes made by code belong to whoever made them (keep a
// Ref<Mesh> past the current call); destroying one turns those handles null. Main thread.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/Object.h"
#include "engine/math/Geometry.h"
#include "engine/base/HideFlags.h"

namespace engine {

class Mesh : public Object {
public:
    Mesh() { SetName("Mesh"); }
    const char* GetTypeName() const override { return "Mesh"; }

    // Drops vertices, texture coordinates and every sub-mesh; the dynamic mark and flags stay.
    void Clear();
    const std::vector<Vector3>& GetVertices() const { return m_vertices; }
    // Sets the vertices and recomputes the bounds.
    void SetVertices(std::span<const Vector3> vertices);
    const std::vector<Vector2>& GetUV() const { return m_uv; }
    // Channel 0 only; other channels are ignored.
    void SetUVs(int channel, std::span<const Vector2> uv);
    // Indices of sub-mesh n; empty for a sub-mesh that was never set.
    const std::vector<int>& GetTriangles(int submesh = 0) const;
    // Throws engine::Error when an index is outside the vertices or the count is not a multiple of 3.
    void SetTriangles(std::span<const int> triangles, int submesh = 0);
    int GetSubMeshCount() const { return static_cast<int>(m_submeshes.size()); }

    Bounds GetBounds() const { return m_bounds; }
    void RecalculateBounds();
    void MarkDynamic() { m_dynamic = true; }
    bool IsDynamic() const { return m_dynamic; }
    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

private:
    std::vector<Vector3> m_vertices;
    std::vector<Vector2> m_uv;
    std::vector<std::vector<int>> m_submeshes;
    Bounds m_bounds;
    bool m_dynamic = false;
    HideFlags m_hideFlags = HideFlags::None;
};

}  // namespace engine
