/*
 * Manages a pool of temporary render targets and reads pixels back from the active one. The pool
 * owns its targets in two lists, free and used, and moves only the owning pointer between them, so
 * a target keeps its address when it is released and reused. The active target is a separate
 * reference that decides where ReadPixels copies from.
 */
#include "engine/render/RenderTexture.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Graphics.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
struct Pool {
    std::vector<std::unique_ptr<RenderTexture>> free, used;
    Ref<RenderTexture> active;
};
Pool& P() {
    static Pool p;
    return p;
}
const bool g_shutdown = (Engine::AddShutdownHandler([] {
                             P().free.clear();
                             P().used.clear();
                             P().active.Reset();
                         }),
                         true);
}  // namespace

// The third parameter, the depth, is ignored. Sizes are clamped to 1 to 8192, so a frame is not
// empty.
RenderTexture::RenderTexture(int width, int height, int) {
    SetName("RenderTexture");
    m_frame.Resize(std::clamp(width, 1, 8192), std::clamp(height, 1, 8192));
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth) {
    auto& p = P();
    auto it = std::find_if(p.free.begin(), p.free.end(),
                           [&](const auto& t) { return t->GetWidth() == width && t->GetHeight() == height; });
    std::unique_ptr<RenderTexture> t;
    if (it != p.free.end()) {
        // A reused target still holds the pixels of its last use, since nothing here clears it.
        t = std::move(*it);
        p.free.erase(it);
    } else {
        t = std::make_unique<RenderTexture>(width, height, depth);
    }
    p.used.push_back(std::move(t));
    return p.used.back().get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* target) {
    auto& p = P();
    auto it = std::find_if(p.used.begin(), p.used.end(), [&](const auto& t) { return t.get() == target; });
    // A second release of the same target ends here, so it cannot enter the free list twice.
    if (it == p.used.end()) return;
    p.free.push_back(std::move(*it));
    p.used.erase(it);
    // A released target may be handed to another caller next, so it must not stay the source of
    // ReadPixels.
    if (p.active == target) p.active.Reset();
}

RenderTexture* RenderTexture::GetActive() { return P().active.Get(); }
void RenderTexture::SetActive(RenderTexture* target) { P().active = target; }

bool RenderTexture::ReadPixels(Texture2D& texture, int x, int y, int w, int h, int destX, int destY) {
    const RenderTexture* active = GetActive();
    const Frame* frame = active ? &active->GetFrame() : Graphics::LastFrame();
    if (!frame || frame->width <= 0 || frame->height <= 0) return false;
    texture.ReadPixelsFromFrame(frame->rgba.data(), frame->width, frame->height, x, y, w, h, destX, destY);
    return true;
}

ENGINE_REGISTER(RenderTexture) {
    lua::Class<RenderTexture>("engine.RenderTexture").Base<Object>()
        .Property("width", &RenderTexture::GetWidth)
        .Property("height", &RenderTexture::GetHeight)
        .Static("GetTemporary", [](int w, int h, int depth) { return RenderTexture::GetTemporary(w, h, depth); })
        .Static("ReleaseTemporary", &RenderTexture::ReleaseTemporary)
        .StaticProperty("active", &RenderTexture::GetActive, &RenderTexture::SetActive);
}

}  // namespace engine
