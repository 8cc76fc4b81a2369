/*
 * Keeps a mesh's vertices, texture coordinates and triangle lists, and checks indices as they come
 * in. Vertices must be set before triangles, because SetTriangles tests each index against the
 * vertices present at that moment. Setting vertices also refreshes the bounds.
 */
#include "engine/render/Mesh.h"

#include "engine/lua/Register.h"

#include "engine/base/Error.h"
#include "engine/render/ObjectStore.h"

namespace engine {

// Empties each sub-mesh's list but keeps the number of sub-meshes.
void Mesh::Clear() {
    m_vertices.clear();
    m_uv.clear();
    for (auto& s : m_submeshes) s.clear();
    m_bounds = Bounds();
}

void Mesh::SetVertices(std::span<const Vector3> vertices) {
    m_vertices.assign(vertices.begin(), vertices.end());
    RecalculateBounds();
}

void Mesh::SetUVs(int channel, std::span<const Vector2> uv) {
    // Only channel 0 is stored; other channels are silently ignored.
    if (channel == 0) m_uv.assign(uv.begin(), uv.end());
}

const std::vector<int>& Mesh::GetTriangles(int submesh) const {
    // Static, so an out-of-range sub-mesh can still return a reference that stays valid.
    static const std::vector<int> none;
    return submesh >= 0 && submesh < GetSubMeshCount() ? m_submeshes[static_cast<size_t>(submesh)] : none;
}

void Mesh::SetTriangles(std::span<const int> triangles, int submesh) {
    // Every check comes before the first change, so a call that throws leaves the mesh as it was.
    if (submesh < 0 || submesh > 255) throw Error("Mesh.SetTriangles: sub-mesh " + std::to_string(submesh) + " out of range");
    if (triangles.size() % 3 != 0) throw Error("Mesh.SetTriangles: the index count is not a multiple of 3");
    for (int i : triangles)
        if (i < 0 || static_cast<size_t>(i) >= m_vertices.size())
            throw Error("Mesh.SetTriangles: index " + std::to_string(i) + " is outside the " +
                        std::to_string(m_vertices.size()) + " vertices");
    // Grows to fit: setting sub-mesh 2 on a mesh with none also creates 0 and 1, both empty.
    if (GetSubMeshCount() <= submesh) m_submeshes.resize(static_cast<size_t>(submesh) + 1);
    m_submeshes[static_cast<size_t>(submesh)].assign(triangles.begin(), triangles.end());
}

void Mesh::RecalculateBounds() {
    if (m_vertices.empty()) {
        m_bounds = Bounds();
        return;
    }
    // Starts as a zero-size box on the first vertex, so the box covers nothing but the vertices.
    Bounds b(m_vertices[0], Vector3::Zero());
    for (const Vector3& v : m_vertices) b.Encapsulate(v);
    m_bounds = b;
}

// Scripts reach only UV channel 0 and sub-mesh 0 through these properties. The triangles getter
// returns a copy, since its lambda returns by value; changes take effect by assigning the list
// back, which runs the index checks.
ENGINE_REGISTER(Mesh) {
    lua::Class<Mesh>("engine.Mesh").Base<Object>()
        .Constructor([] { return ObjectStore::Adopt(std::make_unique<Mesh>()); })
        .Property("vertices", &Mesh::GetVertices, [](Mesh& m, const std::vector<Vector3>& v) { m.SetVertices(v); })
        .Property("uv", &Mesh::GetUV, [](Mesh& m, const std::vector<Vector2>& v) { m.SetUVs(0, v); })
        .Property("triangles", [](const Mesh& m) { return m.GetTriangles(0); },
                  [](Mesh& m, const std::vector<int>& t) { m.SetTriangles(t, 0); })
        .Property("subMeshCount", &Mesh::GetSubMeshCount)
        .Property("bounds", &Mesh::GetBounds)
        .Property("hideFlags", &Mesh::GetHideFlags, &Mesh::SetHideFlags)
        .Method("Clear", &Mesh::Clear)
        .Method("MarkDynamic", &Mesh::MarkDynamic)
        .Method("RecalculateBounds", &Mesh::RecalculateBounds);
}

}  // namespace engine
