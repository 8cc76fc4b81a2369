#pragma once
// The renderer of a particle system. The host has no particle simulation: this renderer draws
// nothing and stands where effects sit in scenes and templates, so that what switches effects on
// and off (visibility culling) has a component to enable and disable. Main thread.
#include "engine/render/Renderer.h"

namespace engine {

class ParticleSystemRenderer : public Renderer {
public:
    const char* GetTypeName() const override { return "ParticleSystemRenderer"; }
    Bounds GetBounds() const override;
    void Draw(DrawList&) const override {}
};

}  // namespace engine
