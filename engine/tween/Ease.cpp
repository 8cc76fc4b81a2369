/*
 * Turns elapsed time over a duration into progress along an easing curve, without keeping any
 * state. Ease first answers for a duration it cannot divide by, then picks the curve in one
 * switch: bounce and elastic go to the helpers, the rest are worked out in place. Apart from sine
 * and bounce, the in-out forms rescale time to 0..2, so that 1 is the middle, where both halves
 * meet at 0.5. EaseTypeName and the script enum both rest on the numeric order of EaseType.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/lua/Register.h"

namespace engine {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// Four parabolas of the same steepness, each shifted so that it meets the next at exactly 1.
// 7.5625 is 2.75 squared, so the first piece reaches 1 at t = 1/2.75. The second is 0.5/2.75 from
// its centre at either end, which gives 0.25 + 0.75 = 1. Changing one constant alone opens a jump
// between pieces.
float OutBounce(float t, float d) {
    t /= d;
    if (t < 1.0f / 2.75f) return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// The out curve run backwards in time and flipped: at half time OutBounce gives 0.765625, so this
// gives 0.234375.
float InBounce(float t, float d) { return 1.0f - OutBounce(d - t, d); }

// Elastic's phase shift for an amplitude; an amplitude below 1 is raised to 1.
float ElasticShift(float& amplitude, float period) {
    // Raised through the reference because the callers multiply by the amplitude afterwards, and
    // asin has no answer above 1. At amplitude 1 the general formula below gives the same quarter
    // period, as asin(1) is half of pi.
    if (amplitude < 1.0f) {
        amplitude = 1.0f;
        return period / 4.0f;
    }
    return period / kTwoPi * std::asin(1.0f / amplitude);
}

float InElastic(float t, float d, float a, float p) {
    // The exponential is still 2^-10 at the start, so exact 0 needs its own answer.
    if (t == 0.0f) return 0.0f;
    t /= d;
    if (t == 1.0f) return 1.0f;
    if (p <= 0.0f) p = d * 0.3f;
    // With this shift the sine is -1/a once t - 1 reaches 0, so the curve arrives at 1 whatever
    // the amplitude.
    const float s = ElasticShift(a, p);
    t -= 1.0f;
    return -(a * std::exp2(10.0f * t) * std::sin((t * d - s) * kTwoPi / p));
}

float OutElastic(float t, float d, float a, float p) {
    if (t == 0.0f) return 0.0f;
    t /= d;
    if (t == 1.0f) return 1.0f;
    if (p <= 0.0f) p = d * 0.3f;
    const float s = ElasticShift(a, p);
    return a * std::exp2(-10.0f * t) * std::sin((t * d - s) * kTwoPi / p) + 1.0f;
}

float InOutElastic(float t, float d, float a, float p) {
    if (t == 0.0f) return 0.0f;
    t /= d * 0.5f;
    if (t == 2.0f) return 1.0f;
    if (p <= 0.0f) p = d * (0.3f * 1.5f);
    const float s = ElasticShift(a, p);
    // Time now runs from -1 to 1 around the middle. At 0 the wave is -1/a, so both branches give
    // 0.5 and join without a step.
    t -= 1.0f;
    const float wave = std::sin((t * d - s) * kTwoPi / p);
    if (t < 0.0f) return -0.5f * (a * std::exp2(10.0f * t) * wave);
    return a * std::exp2(-10.0f * t) * wave * 0.5f + 1.0f;
}

}  // namespace

float Ease(EaseType type, float time, float duration, float overshootOrAmplitude, float period) {
    // Written as a negated comparison so that NaN is caught too; `duration <= 0` would let it
    // through to the divisions below.
    if (!(duration > 0.0f)) return 1.0f;
    float t = time;
    const float d = duration;
    const float s = overshootOrAmplitude;
    switch (type) {
        case EaseType::Linear: return t / d;
        case EaseType::InSine: return 1.0f - std::cos(t / d * kHalfPi);
        case EaseType::OutSine: return std::sin(t / d * kHalfPi);
        case EaseType::InOutSine: return -0.5f * (std::cos(kPi * t / d) - 1.0f);
        case EaseType::InQuad: t /= d; return t * t;
        case EaseType::OutQuad: t /= d; return -t * (t - 2.0f);
        case EaseType::InOutQuad:
            // For time 1.5 of duration 2, t becomes 1.5, then 0.5 after the shift, and the result
            // is -0.5 * (0.5 * -1.5 - 1) = 0.875.
            t /= d * 0.5f;
            if (t < 1.0f) return 0.5f * t * t;
            t -= 1.0f;
            return -0.5f * (t * (t - 2.0f) - 1.0f);
        case EaseType::InCubic: t /= d; return t * t * t;
        case EaseType::OutCubic: t = t / d - 1.0f; return t * t * t + 1.0f;
        case EaseType::InOutCubic:
            t /= d * 0.5f;
            if (t < 1.0f) return 0.5f * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t + 2.0f);
        case EaseType::InQuart: t /= d; return t * t * t * t;
        // An even power loses the sign of t - 1, so the curve is 1 minus the power, where the odd
        // powers add 1.
        case EaseType::OutQuart: t = t / d - 1.0f; return -(t * t * t * t - 1.0f);
        case EaseType::InOutQuart:
            t /= d * 0.5f;
            if (t < 1.0f) return 0.5f * t * t * t * t;
            t -= 2.0f;
            return -0.5f * (t * t * t * t - 2.0f);
        case EaseType::InQuint: t /= d; return t * t * t * t * t;
        case EaseType::OutQuint: t = t / d - 1.0f; return t * t * t * t * t + 1.0f;
        case EaseType::InOutQuint:
            t /= d * 0.5f;
            if (t < 1.0f) return 0.5f * t * t * t * t * t;
            t -= 2.0f;
            return 0.5f * (t * t * t * t * t + 2.0f);
        // Without the test the curve would start at 2^-10, about 0.001. The end needs no test,
        // since 2^0 is exactly 1; OutExpo is the mirror case.
        case EaseType::InExpo: return t == 0.0f ? 0.0f : std::exp2(10.0f * (t / d - 1.0f));
        case EaseType::OutExpo: return t == d ? 1.0f : 1.0f - std::exp2(-10.0f * t / d);
        case EaseType::InOutExpo:
            if (t == 0.0f) return 0.0f;
            if (t == d) return 1.0f;
            t /= d * 0.5f;
            if (t < 1.0f) return 0.5f * std::exp2(10.0f * (t - 1.0f));
            return 0.5f * (2.0f - std::exp2(-10.0f * (t - 1.0f)));
        // Time has to stay within the duration here: beyond it the root's argument is negative and
        // the result is NaN.
        case EaseType::InCirc: t /= d; return -(std::sqrt(1.0f - t * t) - 1.0f);
        case EaseType::OutCirc: t = t / d - 1.0f; return std::sqrt(1.0f - t * t);
        case EaseType::InOutCirc:
            t /= d * 0.5f;
            if (t < 1.0f) return -0.5f * (std::sqrt(1.0f - t * t) - 1.0f);
            t -= 2.0f;
            return 0.5f * (std::sqrt(1.0f - t * t) + 1.0f);
        case EaseType::InElastic: return InElastic(t, d, s, period);
        case EaseType::OutElastic: return OutElastic(t, d, s, period);
        case EaseType::InOutElastic: return InOutElastic(t, d, s, period);
        // Below 0 while t < s / (s + 1), about 0.63 for an overshoot of 1.7. Halfway it gives 0.25
        // * (1.35 - 1.7) = -0.0875.
        case EaseType::InBack: t /= d; return t * t * ((s + 1.0f) * t - s);
        case EaseType::OutBack: t = t / d - 1.0f; return t * t * ((s + 1.0f) * t + s) + 1.0f;
        case EaseType::InOutBack: {
            // Each half is scaled by 0.5, which would also halve the swing. The larger factor
            // makes up for it: with 1.7 the dip stays at about 0.1, as in InBack.
            const float s2 = s * 1.525f;
            t /= d * 0.5f;
            if (t < 1.0f) return 0.5f * (t * t * ((s2 + 1.0f) * t - s2));
            t -= 2.0f;
            return 0.5f * (t * t * ((s2 + 1.0f) * t + s2) + 2.0f);
        }
        case EaseType::InBounce: return InBounce(t, d);
        case EaseType::OutBounce: return OutBounce(t, d);
        case EaseType::InOutBounce:
            // Each half plays a whole bounce at double speed and half height, the second one
            // raised by 0.5.
            if (t < d * 0.5f) return InBounce(t * 2.0f, d) * 0.5f;
            return OutBounce(t * 2.0f - d, d) * 0.5f + 0.5f;
    }
    return 1.0f;
}

std::string_view EaseTypeName(EaseType type) {
    // Indexed by the enumerator's number, so the order must match EaseType. A name left out at the
    // end still compiles and leaves an empty entry.
    static constexpr std::array<std::string_view, kEaseTypeCount> kNames = {
        "Linear",
        "InSine", "OutSine", "InOutSine",
        "InQuad", "OutQuad", "InOutQuad",
        "InCubic", "OutCubic", "InOutCubic",
        "InQuart", "OutQuart", "InOutQuart",
        "InQuint", "OutQuint", "InOutQuint",
        "InExpo", "OutExpo", "InOutExpo",
        "InCirc", "OutCirc", "InOutCirc",
        "InElastic", "OutElastic", "InOutElastic",
        "InBack", "OutBack", "InOutBack",
        "InBounce", "OutBounce", "InOutBounce",
    };
    const auto i = static_cast<int>(type);
    if (i < 0 || i >= kEaseTypeCount) return {};
    return kNames[static_cast<size_t>(i)];
}


ENGINE_REGISTER(EaseType) {
    auto e = lua::Enum<EaseType>("engine.EaseType");
    // Takes names and values from the same table, so a curve added to both the enum and kNames
    // reaches scripts without a change here.
    for (int i = 0; i < kEaseTypeCount; ++i) e.Value(std::string(EaseTypeName(static_cast<EaseType>(i))), static_cast<EaseType>(i));
}

}  // namespace engine
