#pragma once
// The toolkit's texture wrapper: a texture (held weakly) with a release notification that runs once,
// when the last user lets go of the wrapper (Release) or it is destroyed. Main thread only.
#include <functional>

#include "engine/base/Object.h"
#include "engine/render/Texture2D.h"

namespace engine::ui {

class NTexture {
public:
    explicit NTexture(Texture2D* texture) : m_texture(texture) {}
    ~NTexture() { Release(); }
    NTexture(const NTexture&) = delete;
    NTexture& operator=(const NTexture&) = delete;

    Texture2D* GetNativeTexture() const { return m_texture.Get(); }
    // Runs onRelease (once) and forgets the texture.
    void Release();
    bool IsReleased() const { return m_released; }

    std::function<void(NTexture*)> onRelease;

private:
    Ref<Texture2D> m_texture;
    bool m_released = false;
};

}  // namespace engine::ui
