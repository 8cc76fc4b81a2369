#pragma once
// Holds the mesh that the MeshRenderer on the same object draws (weakly: a destroyed mesh reads as
// none). Main thread.
#include "engine/core/Component.h"

namespace engine {

class Mesh;

class MeshFilter : public Component {
public:
    const char* GetTypeName() const override { return "MeshFilter"; }
    Mesh* GetSharedMesh() const;
    void SetSharedMesh(Mesh* mesh);

private:
    Ref<Mesh> m_mesh;
};

}  // namespace engine
