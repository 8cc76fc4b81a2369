/*
 * Ends a texture wrapper's use with a single notification, from Release or the destructor.
 */
#include "engine/ui/NTexture.h"

#include "engine/lua/Register.h"

namespace engine::ui {

void NTexture::Release() {
    if (m_released) return;
    // Set before notifying, so a Release from inside the callback returns at once.
    m_released = true;
    auto notify = std::move(onRelease);
    onRelease = nullptr;
    if (notify) notify(this);
    m_texture.Reset();
}

ENGINE_REGISTER(NTexture) {
    lua::Class<NTexture>("engine.ui.NTexture")
        .Property("nativeTexture", &NTexture::GetNativeTexture)
        .Method("Release", &NTexture::Release);
}

}  // namespace engine::ui
