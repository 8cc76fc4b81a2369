/*
 * Finds, builds and caches the default shaders and the line material when they are first read,
 * then registers the context's values as static script properties. Two weak slots and one owning
 * pointer in this source hold the cached objects. The script properties for them call the same
 * getters and setters as the host, so both sides share one cache and either may trigger the
 * lookup.
 */
#include "VIror/Core/GameContext.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/tilemap/TileBase.h"

namespace VIror {

namespace {
engine::Ref<engine::Shader> s_spineDefaultShader, s_spineDefaultLitShader;
std::unique_ptr<engine::Material> s_lineMaterial;

// The slot comes by reference so the found shader lands in the static itself. A lookup that finds
// nothing leaves the slot empty, so the next read searches again.
engine::Shader* Held(engine::Ref<engine::Shader>& slot, const char* name) {
    if (!slot) slot = engine::Shader::Find(name);
    return slot.Get();
}
}  // namespace

engine::Shader* GameContext::GetSpineDefaultShader() {
    return Held(s_spineDefaultShader, engine::Shader::SkeletonName);
}
// Setting null empties the slot, so the next read returns to the lookup by name instead of
// answering null.
void GameContext::SetSpineDefaultShader(engine::Shader* shader) { s_spineDefaultShader = shader; }

engine::Shader* GameContext::GetSpineDefaultLitShader() {
    return Held(s_spineDefaultLitShader, engine::Shader::SkeletonLitName);
}
void GameContext::SetSpineDefaultLitShader(engine::Shader* shader) { s_spineDefaultLitShader = shader; }

engine::Material* GameContext::GetLineMaterial() {
    // The second test covers a wrapper that is still held here while its engine object is already
    // destroyed. Replacing it frees the old wrapper, so callers should read the material again
    // instead of keeping the pointer.
    if (!s_lineMaterial || s_lineMaterial->IsDestroyed()) {
        // Built in a local and stored only once fully set up: an exception on the way leaves the
        // slot as it was, and the next read starts over.
        auto material = std::make_unique<engine::Material>(engine::Shader::Find(engine::Shader::UnlitColoredName));
        material->SetHideFlags(engine::HideFlags::HideAndDontSave);
        // With this pair a line of alpha 0.25 adds a quarter of its own colour to three quarters
        // of what is already drawn.
        material->SetInt("_SrcBlend", 5);   // source alpha
        material->SetInt("_DstBlend", 10);  // one minus source alpha
        material->SetInt("_Cull", 0);       // no culling
        material->SetInt("_ZWrite", 0);     // no depth writes
        s_lineMaterial = std::move(material);
    }
    return s_lineMaterial.get();
}


namespace {
// A static property over one of the weakly held engine objects.
template <class T>
auto Getter(engine::Ref<T>& ref) {
    // Captures the static by reference; a copy would freeze the property at its value during
    // registration.
    return [&ref] { return ref.Get(); };
}
template <class T>
auto Setter(engine::Ref<T>& ref) {
    // Stores a weak reference, so assigning an object from a script does not keep it alive.
    return [&ref](T* value) { ref = value; };
}
}  // namespace

ENGINE_REGISTER(GameContext) {
    using C = GameContext;
    // The plain bool and int values need their own lambdas because Getter and Setter accept only
    // Ref members. lineMaterial has no setter and is read-only for scripts.
    engine::lua::Class<C>("VIror.GameContext")
        .StaticProperty("GameMode", [] { return C::GameMode; }, [](bool v) { C::GameMode = v; })
        .StaticProperty("DefaultCamera", Getter(C::DefaultCamera), Setter(C::DefaultCamera))
        .StaticProperty("MoveStateTarget", Getter(C::MoveStateTarget), Setter(C::MoveStateTarget))
        .StaticProperty("MoveGridPreviewObject", Getter(C::MoveGridPreviewObject), Setter(C::MoveGridPreviewObject))
        .StaticProperty("HighLight2dMat", Getter(C::HighLight2dMat), Setter(C::HighLight2dMat))
        .StaticProperty("PreviewRoadTile", Getter(C::PreviewRoadTile), Setter(C::PreviewRoadTile))
        .StaticProperty("PreviewRoadTile_Destory", Getter(C::PreviewRoadTile_Destory), Setter(C::PreviewRoadTile_Destory))
        .StaticProperty("RoadTile", Getter(C::RoadTile), Setter(C::RoadTile))
        .StaticProperty("PreviewWallTile", Getter(C::PreviewWallTile), Setter(C::PreviewWallTile))
        .StaticProperty("WallTile", Getter(C::WallTile), Setter(C::WallTile))
        .StaticProperty("PreviewLandTile", Getter(C::PreviewLandTile), Setter(C::PreviewLandTile))
        .StaticProperty("LandTile", Getter(C::LandTile), Setter(C::LandTile))
        .StaticProperty("TileResFloatConfig_MovablePriority", [] { return C::TileResFloatConfig_MovablePriority; },
                        [](int v) { C::TileResFloatConfig_MovablePriority = v; })
        .StaticProperty("TileResFloatConfig_MoveSpeedRadio", [] { return C::TileResFloatConfig_MoveSpeedRadio; },
                        [](int v) { C::TileResFloatConfig_MoveSpeedRadio = v; })
        .StaticProperty("TileResFloatConfig_MoveWeigh", [] { return C::TileResFloatConfig_MoveWeigh; },
                        [](int v) { C::TileResFloatConfig_MoveWeigh = v; })
        .StaticProperty("SpineDefaultShader", &C::GetSpineDefaultShader, &C::SetSpineDefaultShader)
        .StaticProperty("SpineDefaultLitShader", &C::GetSpineDefaultLitShader, &C::SetSpineDefaultLitShader)
        .StaticProperty("lineMaterial", &C::GetLineMaterial);
}

}  // namespace VIror
