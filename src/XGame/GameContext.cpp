/*
 * Hands out two skeleton shaders and a line material, each made or looked up at the first request
 * and kept in file-level slots. A setter can replace either shader.
 */
#include "XGame/GameContext.h"

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace VIror {

namespace {
engine::Ref<engine::Shader> s_spineDefaultShader, s_spineDefaultLitShader;
std::unique_ptr<engine::Material> s_lineMaterial;

// A filled slot wins over the lookup, so a shader that was set stays in use; setting null brings
// the default back at the next request.
engine::Shader* Held(engine::Ref<engine::Shader>& slot, const char* name) {
    if (!slot) slot = engine::Shader::Find(name);
    return slot.Get();
}
}  // namespace

engine::Shader* GameContext::GetSpineDefaultShader() {
    return Held(s_spineDefaultShader, engine::Shader::SkeletonName);
}
void GameContext::SetSpineDefaultShader(engine::Shader* shader) { s_spineDefaultShader = shader; }

engine::Shader* GameContext::GetSpineDefaultLitShader() {
    return Held(s_spineDefaultLitShader, engine::Shader::SkeletonLitName);
}
void GameContext::SetSpineDefaultLitShader(engine::Shader* shader) { s_spineDefaultLitShader = shader; }

engine::Material* GameContext::GetLineMaterial() {
    // A destroyed material is rebuilt and the old object freed, so callers should ask again
    // instead of keeping the pointer.
    if (!s_lineMaterial || s_lineMaterial->IsDestroyed()) {
        auto material = std::make_unique<engine::Material>(engine::Shader::Find(engine::Shader::UnlitColoredName));
        material->SetHideFlags(engine::HideFlags::HideAndDontSave);
        // With these factors a line of alpha 0.25 gives a quarter of its own colour plus three
        // quarters of the background.
        material->SetInt("_SrcBlend", 5);   // source alpha
        material->SetInt("_DstBlend", 10);  // one minus source alpha
        material->SetInt("_Cull", 0);       // no culling
        material->SetInt("_ZWrite", 0);     // no depth writes
        s_lineMaterial = std::move(material);
    }
    return s_lineMaterial.get();
}

}  // namespace VIror
