#pragma once
// The client's window (SDL2): shows each frame the render step draws, and feeds the mouse to the
// engine's input as the first touch (or as the mouse where touch is off), the wheel as
// "Mouse ScrollWheel", and closing the window as a quit. With a capture folder, every Nth frame is
// read back from the window and written there as "frame_NNNNNN.png", so what is written is what the
// window shows. Main thread.
#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/render/Surface.h"

namespace vihost {

class WindowSurface : public engine::Surface, public engine::InputSource {
public:
    // Opens a window of the screen's size; throws std::runtime_error with SDL's reason when it cannot.
    WindowSurface(std::string captureFolder, int captureEvery);
    ~WindowSurface() override;

    void Present(const engine::Frame& frame, int frameNumber) override;
    void Poll(int frame, engine::InputState& state) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace vihost
