/*
 * Reports a zero-size box at the transform's position, or at a default vector without a transform,
 * and registers the type for scripts.
 */
#include "engine/render/ParticleSystemRenderer.h"

#include "engine/core/Transform.h"
#include "engine/lua/Register.h"

namespace engine {

Bounds ParticleSystemRenderer::GetBounds() const {
    const Transform* t = GetTransform();
    return Bounds{t ? t->GetPosition() : Vector3{}, Vector3{}};
}

ENGINE_REGISTER(ParticleSystemRenderer) {
    lua::Class<ParticleSystemRenderer>("engine.ParticleSystemRenderer").Base<Renderer>();
}

}  // namespace engine
