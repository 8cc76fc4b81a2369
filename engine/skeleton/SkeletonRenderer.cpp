/*
 * Draws a mesh that it owns itself, one draw-list entry per non-empty sub-mesh. The constructor
 * creates the mesh, other code fills it and the tint list through GetMesh and SubMeshTints, and
 * Draw then reads both without changing them, so they must be filled before Draw or GetBounds is
 * called.
 */
#include "engine/skeleton/SkeletonRenderer.h"

#include "engine/lua/Register.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Shader.h"

namespace engine {

SkeletonRenderer::SkeletonRenderer() : m_mesh(std::make_unique<Mesh>()) {
    m_mesh->SetName("SkeletonMesh");
    m_mesh->MarkDynamic();
}
// Defined here because the header only forward-declares Mesh, and unique_ptr needs the complete
// type to delete it.
SkeletonRenderer::~SkeletonRenderer() = default;

// With no vertices there is no box to transform, so the answer is a zero-size box at the object's
// world position.
Bounds SkeletonRenderer::GetBounds() const {
    const Matrix4x4 m = GetTransform()->GetLocalToWorldMatrix();
    if (m_mesh->GetVertices().empty()) return Bounds(m.MultiplyPoint(Vector3::Zero()), Vector3::Zero());
    return WorldBox(m, m_mesh->GetBounds());
}

void SkeletonRenderer::Draw(DrawList& list) const {
    const Matrix4x4 m = GetTransform()->GetLocalToWorldMatrix();
    const int count = GetMaterialCount();
    for (int sub = 0; sub < m_mesh->GetSubMeshCount(); ++sub) {
        const std::vector<int>& tris = m_mesh->GetTriangles(sub);
        if (tris.empty()) continue;
        // Sub-meshes beyond the last material reuse it: with 2 materials, sub-mesh 3 takes
        // material 1.
        const Material* material = count == 0 ? nullptr : GetMaterialAt(std::min(sub, count - 1));
        DrawMaterial look;
        MaterialLook(material, nullptr, look.texture, look.tint);
        if (static_cast<size_t>(sub) < m_tints.size()) look.tint = look.tint * m_tints[static_cast<size_t>(sub)];
        look.material = material;
        look.block = PropertyBlock();
        list.AddMesh<int>(m, m_mesh->GetVertices(), m_mesh->GetUV(), tris, look);
    }
}

ENGINE_REGISTER(SkeletonRenderer) { lua::Class<SkeletonRenderer>("engine.SkeletonRenderer").Base<MeshRenderer>(); }

}  // namespace engine
