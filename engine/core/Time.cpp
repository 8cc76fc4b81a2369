/*
 * Holds the frame clock in separate atomics that the frame loop writes and other threads may read.
 * Advance picks the length of the new frame, either the fixed step or the measured time, adds it
 * to the unscaled and real totals, and adds it times the scale to the scaled total. UseFixedStep
 * switches between the two modes; until it is called, frames last a fixed 1/60 s.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include "engine/lua/Register.h"

namespace engine {

namespace {
using Clock = std::chrono::steady_clock;
std::atomic<float> g_time{0}, g_delta{0}, g_unscaledTime{0}, g_unscaledDelta{0}, g_scale{1}, g_realtime{0};
std::atomic<int> g_frame{0};
std::atomic<float> g_fixedStep{1.0f / 60.0f};
// Must stay above g_lastFrame, which is initialised from it in declaration order.
const Clock::time_point g_start = Clock::now();
Clock::time_point g_lastFrame = g_start;
bool g_firstRealFrame = true;

float RealSeconds() { return std::chrono::duration<float>(Clock::now() - g_start).count(); }
}  // namespace

float Time::GetTime() { return g_time.load(); }
float Time::GetDeltaTime() { return g_delta.load(); }
float Time::GetUnscaledTime() { return g_unscaledTime.load(); }
float Time::GetUnscaledDeltaTime() { return g_unscaledDelta.load(); }
float Time::GetTimeScale() { return g_scale.load(); }
void Time::SetTimeScale(float scale) { g_scale.store(std::max(0.0f, scale)); }
int Time::GetFrameCount() { return g_frame.load(); }
bool Time::IsFixedStep() { return g_fixedStep.load() > 0; }

float Time::GetRealtimeSinceStartup() { return IsFixedStep() ? g_realtime.load() : RealSeconds(); }

void Time::UseFixedStep(float seconds) {
    // A stored 0 is what IsFixedStep reads as real-clock mode.
    g_fixedStep.store(seconds > 0 ? seconds : 0.0f);
    g_lastFrame = Clock::now();
    g_firstRealFrame = true;
}

void Time::Advance() {
    float unscaled;
    if (IsFixedStep()) {
        unscaled = g_fixedStep.load();
    } else {
        auto now = Clock::now();
        // The first real frame lasts 0 s, so time spent before it is not counted. Later ones are
        // capped: a 2 s stall moves the clocks by 0.333 s.
        unscaled = g_firstRealFrame ? 0.0f : std::min(std::chrono::duration<float>(now - g_lastFrame).count(), 0.333f);
        g_firstRealFrame = false;
        g_lastFrame = now;
    }
    const float scaled = unscaled * g_scale.load();
    g_unscaledDelta.store(unscaled);
    g_delta.store(scaled);
    // Loading and storing are two steps, so only one thread may call Advance.
    g_unscaledTime.store(g_unscaledTime.load() + unscaled);
    g_time.store(g_time.load() + scaled);
    g_realtime.store(g_realtime.load() + unscaled);
    g_frame.fetch_add(1);
}

// Leaves g_fixedStep alone, so the mode chosen by UseFixedStep survives.
void Time::Reset() {
    g_time = 0;
    g_delta = 0;
    g_unscaledTime = 0;
    g_unscaledDelta = 0;
    g_realtime = 0;
    g_scale = 1;
    g_frame = 0;
    g_firstRealFrame = true;
}


ENGINE_REGISTER(Time) {
    lua::Class<Time>("engine.Time")
        .StaticProperty("time", &Time::GetTime)
        .StaticProperty("deltaTime", &Time::GetDeltaTime)
        .StaticProperty("unscaledTime", &Time::GetUnscaledTime)
        .StaticProperty("unscaledDeltaTime", &Time::GetUnscaledDeltaTime)
        .StaticProperty("timeScale", &Time::GetTimeScale, &Time::SetTimeScale)
        .StaticProperty("frameCount", &Time::GetFrameCount)
        .StaticProperty("realtimeSinceStartup", &Time::GetRealtimeSinceStartup);
}

}  // namespace engine
