/*
 * Draws the screen into one frame that is reused, then presents it. RenderFrame is registered as
 * the engine's draw phase during static initialisation.
 */
#include "engine/render/Graphics.h"

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/ObjectStore.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Screen.h"
#include "engine/render/Surface.h"

namespace engine {

namespace {
struct GraphicsState {
    std::unique_ptr<Surface> surface;
    Frame frame;
    bool drawn = false;
};
GraphicsState& G() {
    static GraphicsState g;
    return g;
}
// Shutdown clears only the flag, so LastFrame answers null while the surface and pixel storage
// remain.
const bool g_shutdown = (Engine::AddShutdownHandler([] { G().drawn = false; }), true);
const bool g_drawPhase = (Engine::SetDrawPhase(&Graphics::RenderFrame), true);
}  // namespace

void Graphics::SetSurface(std::unique_ptr<Surface> surface) { G().surface = std::move(surface); }
Surface* Graphics::GetSurface() { return G().surface.get(); }

// The reference is to the shared frame, so the next draw overwrites its pixels.
const Frame& Graphics::DrawNow() {
    auto& g = G();
    g.frame.Resize(Screen::GetWidth(), Screen::GetHeight());
    Rasterizer::DrawScreen(g.frame);
    g.drawn = true;
    return g.frame;
}

void Graphics::RenderFrame() {
    // Runs before the surface check, so sweeping also happens when nothing is drawn.
    ObjectStore::Sweep();
    auto& g = G();
    if (!g.surface) return;
    DrawNow();
    g.surface->Present(g.frame, Time::GetFrameCount());
}

const Frame* Graphics::LastFrame() { return G().drawn ? &G().frame : nullptr; }

}  // namespace engine
