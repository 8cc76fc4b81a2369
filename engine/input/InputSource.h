#pragma once
#include "engine/input/InputState.h"

namespace engine {

// Where input comes from: a window, or a script for tests and headless runs.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Called once per frame at the input step, with the engine's frame count.
    virtual void Poll(int frame, InputState& state) = 0;
};

}  // namespace engine
