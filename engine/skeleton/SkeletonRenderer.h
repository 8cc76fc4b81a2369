#pragma once
// The mesh renderer of a skeletal animation: draws the mesh that SkeletonAnimation rebuilds each
// frame, sub-mesh n with material n, each sub-mesh tinted by the colour of the slots it holds (on
// top of the material's or property block's "_Color"). It keeps its own mesh, so it needs no
// MeshFilter. Main thread.
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class Mesh;

class SkeletonRenderer : public MeshRenderer {
public:
    SkeletonRenderer();
    ~SkeletonRenderer() override;
    const char* GetTypeName() const override { return "SkeletonRenderer"; }
    Bounds GetBounds() const override;
    void Draw(DrawList& list) const override;

    Mesh& GetMesh() { return *m_mesh; }
    const Mesh& GetMesh() const { return *m_mesh; }
    // Tint of each sub-mesh; white past the end.
    std::vector<Color>& SubMeshTints() { return m_tints; }

private:
    std::unique_ptr<Mesh> m_mesh;
    std::vector<Color> m_tints;
};

}  // namespace engine
