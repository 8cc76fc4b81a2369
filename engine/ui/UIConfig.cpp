/*
 * Keeps the default button sound and its volume scale in one state object that the static
 * accessors and the Lua properties share. A shutdown handler puts the defaults back: no clip,
 * scale 1.
 */
#include "engine/ui/UIConfig.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/lua/Register.h"

namespace engine::ui {

namespace {
struct State {
    Ref<AudioClip> buttonSound;
    float volumeScale = 1.0f;
};
// Built on the first call, so it does not depend on the order of static initialisation.
State& S() {
    static State s;
    return s;
}
// The comma expression yields true, which lets a constant's initialiser add the handler.
const bool g_reset = (Engine::AddShutdownHandler([] { S() = State{}; }), true);
}  // namespace

AudioClip* UIConfig::GetButtonSound() { return S().buttonSound.Get(); }
void UIConfig::SetButtonSound(AudioClip* clip) { S().buttonSound = clip; }
float UIConfig::GetButtonSoundVolumeScale() { return S().volumeScale; }
void UIConfig::SetButtonSoundVolumeScale(float scale) { S().volumeScale = std::clamp(scale, 0.0f, 1.0f); }

ENGINE_REGISTER(UIConfig) {
    lua::Class<UIConfig>("engine.ui.UIConfig")
        .StaticProperty("buttonSound", [] { return UIConfig::GetButtonSound(); }, [](AudioClip* c) { UIConfig::SetButtonSound(c); })
        .StaticProperty("buttonSoundVolumeScale", [] { return UIConfig::GetButtonSoundVolumeScale(); },
                        [](float v) { UIConfig::SetButtonSoundVolumeScale(v); });
}

}  // namespace engine::ui
