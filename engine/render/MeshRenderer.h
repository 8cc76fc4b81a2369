#pragma once
// Draws the mesh of the MeshFilter on the same object: sub-mesh n with material n (the last
// material for sub-meshes beyond the list; the default sprite shader, white, without any). Main
// thread.
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
public:
    const char* GetTypeName() const override { return "MeshRenderer"; }
    Bounds GetBounds() const override;
    void Draw(DrawList& list) const override;
};

}  // namespace engine
