/*
 * Stores a mesh reference and exposes it to scripts under two names, sharedMesh and mesh, which
 * share one getter and setter, so reading mesh makes no copy.
 */
#include "engine/render/MeshFilter.h"

#include "engine/lua/Register.h"

#include "engine/render/Mesh.h"

namespace engine {

Mesh* MeshFilter::GetSharedMesh() const { return m_mesh.Get(); }
void MeshFilter::SetSharedMesh(Mesh* mesh) { m_mesh = mesh; }

ENGINE_REGISTER(MeshFilter) {
    lua::Class<MeshFilter>("engine.MeshFilter").Base<Component>()
        .Property("sharedMesh", &MeshFilter::GetSharedMesh, &MeshFilter::SetSharedMesh)
        .Property("mesh", &MeshFilter::GetSharedMesh, &MeshFilter::SetSharedMesh)
        .Property("hideFlags", &MeshFilter::GetHideFlags, &MeshFilter::SetHideFlags);
}

}  // namespace engine
