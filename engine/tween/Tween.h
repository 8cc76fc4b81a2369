#pragma once
// Tweens: a value of a transform driven over a time, advanced by the frame loop after the
// coroutines (engine/core/Engine.h, step 4) on scaled time. A tween may wait a start delay first;
// it takes its start value when the delay is over. A tween whose target was destroyed, or that was
// killed, never writes again. Main thread only.
//
// Kinds:
// - local move on one axis: the local position's x, y or z goes from its value at the start to
//   `to`, linearly over the duration, and ends exactly on `to`;
// - punch scale: the local scale swings around its start value and comes back to it. At progress
//   p in [0, 1] the offset is punch * (1 - p) * s, s = sin(2 pi * vibrato * p); the swings against
//   the punch's direction (s < 0) are scaled by elasticity (0: none, 1: as far as the punch). At
//   the end the scale is exactly its start value.
#include <cstdint>

#include "engine/core/Fwd.h"
#include "engine/math/Geometry.h"

namespace engine {

// A handle to one tween; 0 is no tween. Handles are never reused.
using TweenId = uint32_t;

class Tween {
public:
    enum class Axis { X = 0, Y = 1, Z = 2 };

    // The tweens below answer 0 (and start nothing) for a null target or a negative duration.
    static TweenId LocalMove(Transform* target, Axis axis, float to, float duration);
    static TweenId LocalMoveY(Transform* target, float to, float duration) { return LocalMove(target, Axis::Y, to, duration); }
    // vibrato below 1 counts as 1; elasticity is clamped to [0, 1].
    static TweenId PunchScale(Transform* target, Vector3 punch, float duration, int vibrato, float elasticity);

    // Seconds of scaled time before the tween starts; answers false for an unknown or finished id.
    static bool SetDelay(TweenId id, float seconds);
    // Stops one tween where it is; answers whether it was running.
    static bool Kill(TweenId id);
    // Stops every tween of that target where it is; answers how many.
    static int KillTarget(const Transform* target);
    static bool IsActive(TweenId id);
    // Live tweens (waiting or running).
    static int ActiveCount();
    static int CountOf(const Transform* target);

    // The frame loop's step: advances every tween by dt seconds.
    static void Step(float dt);
    // Drops every tween (Engine::Shutdown).
    static void Clear();
};

}  // namespace engine
