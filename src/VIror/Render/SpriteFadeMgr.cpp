/*
 * Answers fade requests by calling their callback inside the call, and hands out one lazily made
 * ink material. OnInit creates a persistent object whose component forwards each frame to Step.
 * The material getter and setter share the _inkFadeMade flag, which decides whether the default
 * material may still be made.
 */
#include "VIror/Render/SpriteFadeMgr.h"

#include "engine/lua/Register.h"

#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/ObjectStore.h"
#include "engine/render/Shader.h"

namespace VIror {

void SpriteFadeMgr::SpriteFadeMgrEngine::Update() {
    // Asks only for an existing instance, so a frame never brings the manager into being.
    if (SpriteFadeMgr* m = SpriteFadeMgr::InstanceIfCreated()) m->Step();
}

void SpriteFadeMgr::OnInit() {
    engine::GameObject* go = engine::GameObject::Create("SpriteFadeMgr");
    engine::GameObject::DontDestroyOnLoad(go);
    go->AddComponent<SpriteFadeMgrEngine>();
}

void SpriteFadeMgr::FadeIn(engine::GameObject* obj, SpriteFadeType, float, const FadeCallback& completeCallback) {
    // An empty callback is skipped, since calling an empty std::function throws. A null obj is
    // passed on as it is.
    if (completeCallback) completeCallback(obj);
}

void SpriteFadeMgr::FadeOut(engine::GameObject* obj, SpriteFadeType, float, const FadeCallback& completeCallback) {
    if (completeCallback) completeCallback(obj);
}

bool SpriteFadeMgr::RemoveObject(engine::GameObject*) { return false; }

engine::Material* SpriteFadeMgr::GetInkFadeMaterial() {
    if (!_inkFadeMade) {
        // Set before the lookup, so a missing shader is searched for and logged once, not at each
        // read.
        _inkFadeMade = true;
        if (engine::Shader* shader = engine::Shader::Find(InkFadeShaderName))
            _inkFadeMaterial = engine::ObjectStore::Adopt(std::make_unique<engine::Material>(shader));
        else
            engine::Debug::LogError(std::string("SpriteFadeMgr: shader '") + InkFadeShaderName +
                                    "' not found; the ink fade material stays null");
    }
    return _inkFadeMaterial.Get();
}

void SpriteFadeMgr::SetInkFadeMaterial(engine::Material* material) {
    // Marks the default as settled, so a material written before the first read, null included, is
    // not replaced by the getter.
    _inkFadeMade = true;
    _inkFadeMaterial = material;
}

ENGINE_REGISTER(SpriteFadeMgr) {
    using M = SpriteFadeMgr;
    engine::lua::Class<M>("VIror.SpriteFadeMgr")
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Static("DestoryInstance", [] { M::DestoryInstance(); })
        .Method("FadeIn", &M::FadeIn)
        .Method("FadeOut", &M::FadeOut)
        .Method("RemoveObject", &M::RemoveObject)
        .Property("InkFadeMaterial", &M::GetInkFadeMaterial, &M::SetInkFadeMaterial);
    engine::lua::Class<M::SpriteFadeMgrEngine>("VIror.SpriteFadeMgr.SpriteFadeMgrEngine").Base<engine::Behaviour>();
    engine::lua::Enum<SpriteFadeType>("VIror.SpriteFadeType")
        .Value("None", SpriteFadeType::None)
        .Value("AlphaFade", SpriteFadeType::AlphaFade)
        .Value("InkFade", SpriteFadeType::InkFade);
}

}  // namespace VIror
