#pragma once
// Holds the mesh that the MeshRenderer on the same object draws (weakly: a destroyed mesh reads as
// none). Main thread.
#include "engine/core/Component.h"
#include "engine/base/HideFlags.h"

namespace engine {

class Mesh;

class MeshFilter : public Component {
public:
    const char* GetTypeName() const override { return "MeshFilter"; }
    Mesh* GetSharedMesh() const;
    void SetSharedMesh(Mesh* mesh);
    HideFlags GetHideFlags() const { return m_hideFlags; }
    void SetHideFlags(HideFlags flags) { m_hideFlags = flags; }

private:
    Ref<Mesh> m_mesh;
    HideFlags m_hideFlags = HideFlags::None;
};

}  // namespace engine
