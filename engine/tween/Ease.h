#pragma once
#include <cstdint>
#include <string_view>

namespace engine {

// The easing curves shared by the tweens and the UI toolkit. Each maps elapsed time over a
// duration to progress: 0 at the start and 1 at the end (Back and Elastic swing outside [0, 1]
// between the two).
enum class EaseType : int32_t {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseTypeCount = static_cast<int>(EaseType::InOutBounce) + 1;

// The overshoot the toolkit uses when a caller gives none.
inline constexpr float kDefaultOvershoot = 1.7f;

// Progress of `type` at `time` over `duration`. `overshootOrAmplitude` is how far Back swings past
// its ends and Elastic's amplitude (below 1 counts as 1); `period` is Elastic's period in the unit
// of `duration`, where 0 (or less) picks 0.3 of the duration (0.45 for InOutElastic). Time is not
// clamped: a caller asks inside [0, duration]. A duration that is not above 0 (or NaN) means the
// ease is over and answers 1; so does an unknown type.
float Ease(EaseType type, float time, float duration, float overshootOrAmplitude = kDefaultOvershoot,
           float period = 0.0f);

// The enumerator's name ("InOutQuad"), "" for a value outside the enum.
std::string_view EaseTypeName(EaseType type);

}  // namespace engine
