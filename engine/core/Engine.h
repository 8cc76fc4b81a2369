#pragma once
#include <functional>
#include <string>

namespace engine {

// The frame loop. One frame:
//   1. advance time
//   2. input (the input phase), then log messages and completions posted from other threads
//   3. Start of behaviours that have not started
//   4. Update of behaviours, in creation order, then their coroutines, then the tweens
//      (engine/tween, on scaled time)
//   5. LateUpdate
//   6. render: the render phase (culling groups), then the cameras draw into the frame and the
//      frame goes to its surface (engine/render/Graphics.h: kept in memory, written as PNG, or
//      shown in the window), then the debug GUI pass (OnGUI)
//   7. end of frame: deferred destroys, then the quit when one was asked for
// This is the only place that order is written down.
class Engine {
public:
    static void SetInputPhase(std::function<void()> phase);
    static void SetRenderPhase(std::function<void()> phase);
    // The cameras' draw and the frame's hand-off to its surface. engine/render sets it once, from a
    // static initialiser (the frame loop sits below the renderer); Shutdown keeps it.
    static void SetDrawPhase(void (*draw)());
    // The tweens' step. engine/tween sets it once, from a static initialiser; Shutdown keeps it.
    static void SetTweenPhase(void (*step)());

    // Runs one frame. Answers false once the application has quit.
    static bool Step();
    // Runs frames until quit, or count frames (count < 0: until quit). Answers the frames run.
    static int Run(int count);
    static bool IsRunning();

    // Any thread: runs fn on the main thread in step 2 of the next frame.
    static void Post(std::function<void()> fn);

    // Destroys every object and scene and resets time and application state (tests; and the end of
    // the app). Objects get OnDisable and OnDestroy.
    static void Shutdown();
    // Runs handler in every Shutdown, after the objects are gone, in the order added: subsystems that
    // hold state outside objects (loaded bundles, caches) drop it there. Safe from static initialisers.
    static void AddShutdownHandler(std::function<void()> handler);
};

}  // namespace engine
