/*
 * Turns the mesh of the object's MeshFilter into draw-list entries, one per sub-mesh, placed by
 * the local-to-world matrix. Bounds and drawing both look the mesh up again on each call, so a
 * swapped or destroyed mesh takes effect at the next one.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/lua/Register.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

namespace {
const Mesh* MeshOf(const MeshRenderer& r) {
    const MeshFilter* f = r.GetGameObject()->GetComponent<MeshFilter>();
    return f ? f->GetSharedMesh() : nullptr;
}
}  // namespace

Bounds MeshRenderer::GetBounds() const {
    const Mesh* mesh = MeshOf(*this);
    const Matrix4x4 m = GetTransform()->GetLocalToWorldMatrix();
    // Without vertices the box shrinks to a point at the object's own origin, moved into world
    // space.
    if (!mesh || mesh->GetVertices().empty()) return Bounds(m.MultiplyPoint(Vector3::Zero()), Vector3::Zero());
    return WorldBox(m, mesh->GetBounds());
}

void MeshRenderer::Draw(DrawList& list) const {
    const Mesh* mesh = MeshOf(*this);
    if (!mesh) return;
    const Matrix4x4 m = GetTransform()->GetLocalToWorldMatrix();
    const int count = GetMaterialCount();
    for (int sub = 0; sub < mesh->GetSubMeshCount(); ++sub) {
        // With 2 materials and 4 sub-meshes, the sub-meshes take materials 0, 1, 1 and 1.
        const Material* material = count == 0 ? nullptr : GetMaterialAt(std::min(sub, count - 1));
        DrawMaterial look;
        MaterialLook(material, nullptr, look.texture, look.tint);
        look.material = material;
        look.block = PropertyBlock();
        list.AddMesh<int>(m, mesh->GetVertices(), mesh->GetUV(), mesh->GetTriangles(sub), look);
    }
}

ENGINE_REGISTER(MeshRenderer) { lua::Class<MeshRenderer>("engine.MeshRenderer").Base<Renderer>(); }

}  // namespace engine
