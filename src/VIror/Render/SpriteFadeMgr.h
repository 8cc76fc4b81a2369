#pragma once
// The one place scene code and scripts send requests to fade a scene object in or out. Every request
// completes at once: the completion callback (when given) runs inside the call with the object, and
// nothing changes on screen, so a "fade out" that hides its object in the callback hides it at once.
// The manager also owns the ink-dissolve material ("VIror/InkFadeOut") that scripts may use; when
// that shader is missing, one error is logged and the material stays null (requests still complete).
//
// No operation starts a fade that runs over time, so the manager keeps no running fades: its
// per-frame step (SpriteFadeMgrEngine, on the persistent object "SpriteFadeMgr") returns at once.
// Main thread only.
#include <functional>

#include "VIror/Base/Singleton.h"
#include "engine/core/Behaviour.h"

namespace engine {
class GameObject;
class Material;
}  // namespace engine

namespace VIror {

enum class SpriteFadeType { None = 0, AlphaFade = 1, InkFade = 2 };

class SpriteFadeMgr : public Singleton<SpriteFadeMgr> {
public:
    static constexpr const char* InkFadeShaderName = "VIror/InkFadeOut";
    using FadeCallback = std::function<void(engine::GameObject*)>;

    class SpriteFadeMgrEngine : public engine::Behaviour {
    public:
        const char* GetTypeName() const override { return "SpriteFadeMgrEngine"; }
        void Update() override;
    };

    void FadeIn(engine::GameObject* obj, SpriteFadeType type, float time, const FadeCallback& completeCallback);
    void FadeOut(engine::GameObject* obj, SpriteFadeType type, float time, const FadeCallback& completeCallback);
    // Ends the running fade of obj; none ever runs, so it answers false.
    bool RemoveObject(engine::GameObject* obj);

    // Made at the first read from the shader "VIror/InkFadeOut"; then the same material.
    engine::Material* GetInkFadeMaterial();
    // The written material is used as it is (the manager does not own it).
    void SetInkFadeMaterial(engine::Material* material);

    // The per-frame step; with no running fades it returns at once.
    void Step() {}

protected:
    void OnInit() override;

private:
    friend class Singleton<SpriteFadeMgr>;
    SpriteFadeMgr() = default;
    engine::Ref<engine::Material> _inkFadeMaterial;
    bool _inkFadeMade = false;
};

}  // namespace VIror
