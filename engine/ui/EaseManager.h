#pragma once
// The toolkit's easing: progress of an ease curve (engine/tween/Ease.h) at a time of a duration,
// for tweens of UI properties and for scripts.
#include "engine/tween/Ease.h"

namespace engine::ui {

class EaseManager {
public:
    static float Evaluate(EaseType type, float time, float duration, float overshootOrAmplitude = kDefaultOvershoot,
                          float period = 0.0f) {
        return Ease(type, time, duration, overshootOrAmplitude, period);
    }
};

}  // namespace engine::ui
