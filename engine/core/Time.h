#pragma once
#include <cstdint>

namespace engine {

// Frame time. Written by the frame loop on the main thread; every getter may be read from any thread.
// In fixed-step mode (tests, --frames N) every frame lasts the same unscaled time, and the real time
// since start advances by that step too, so runs are deterministic.
class Time {
public:
    static float GetTime();                // scaled seconds since start
    static float GetDeltaTime();           // scaled seconds of this frame
    static float GetUnscaledTime();
    static float GetUnscaledDeltaTime();
    static float GetTimeScale();
    static void SetTimeScale(float scale);  // negative counts as 0
    static int GetFrameCount();
    static float GetRealtimeSinceStartup();
    static bool IsFixedStep();

    // Frame-loop side.
    static void UseFixedStep(float seconds);  // seconds <= 0: real clock
    static void Advance();                    // starts a new frame
    static void Reset();                      // back to time 0, frame 0 (tests)
};

}  // namespace engine
