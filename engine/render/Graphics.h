#pragma once
// The render step of the frame loop: every base camera draws into the frame (Rasterizer::DrawScreen)
// and the frame goes to the surface. Without a surface nothing is drawn (tests that do not look at
// pixels pay nothing). Main thread.
#include <memory>

#include "engine/render/Frame.h"

namespace engine {

class Surface;

class Graphics {
public:
    static void SetSurface(std::unique_ptr<Surface> surface);
    static Surface* GetSurface();
    // Runs the render step (called by the frame loop).
    static void RenderFrame();
    // The frame the last render step drew; null before the first one.
    static const Frame* LastFrame();
    // Draws the cameras now into a frame of the screen's size (used by screenshots when no render
    // step ran yet) and answers it.
    static const Frame& DrawNow();
};

}  // namespace engine
