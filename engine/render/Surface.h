#pragma once
// Where finished frames go. The render step hands each frame to the current surface; a surface may
// ask the application to quit (a window that was closed).
#include "engine/render/Frame.h"

namespace engine {

class Surface {
public:
    virtual ~Surface() = default;
    // frameNumber is the engine's frame count of the frame being shown.
    virtual void Present(const Frame& frame, int frameNumber) = 0;
};

}  // namespace engine
