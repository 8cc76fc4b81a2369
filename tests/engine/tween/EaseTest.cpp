/*
 * Checks the easing functions from four sides: the end points of every curve, the symmetry of the
 * InOut curves, a table of exact values, and the answers for unusable durations and types. The
 * first two walk the enum by index up to kEaseTypeCount, so a newly added type is covered without
 * an edit here. The table pins the shape of single curves, which end points and symmetry alone
 * can't do.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

// The loops rely on the enum values running from 0 to kEaseTypeCount - 1 without gaps, since the
// cast checks nothing.
EaseType TypeAt(int i) { return static_cast<EaseType>(i); }

// Goes by the name's prefix, so an InOut curve named otherwise would silently drop out of the
// symmetry test.
bool IsInOut(EaseType type) { return EaseTypeName(type).starts_with("InOut"); }

// Every curve starts at 0 and ends at 1, whatever the duration.
TEST(Ease, EveryTypeRunsFromZeroToOne) {
    for (int i = 0; i < kEaseTypeCount; ++i) {
        // With a duration of 1 alone, a curve that forgot to divide time by duration would still
        // pass.
        for (float d : {1.0f, 0.25f, 3.0f}) {
            SCOPED_TRACE(std::string(EaseTypeName(TypeAt(i))) + " over " + std::to_string(d));
            // The tolerance leaves room for exponential curves: 2^(10 * (0 - 1)) is about 0.00098
            // at the start, not 0.
            EXPECT_NEAR(Ease(TypeAt(i), 0.0f, d), 0.0f, 1e-3f);
            EXPECT_NEAR(Ease(TypeAt(i), d, d), 1.0f, 1e-3f);
        }
    }
}

// The InOut curves are point-symmetric about the middle: f(t) + f(d - t) = 1.
TEST(Ease, InOutCurvesAreSymmetricAboutTheMiddle) {
    for (int i = 0; i < kEaseTypeCount; ++i) {
        // Elastic's phase shift breaks the symmetry on purpose; the others keep it.
        if (!IsInOut(TypeAt(i)) || TypeAt(i) == EaseType::InOutElastic) continue;
        SCOPED_TRACE(EaseTypeName(TypeAt(i)));
        EXPECT_NEAR(Ease(TypeAt(i), 1.0f, 2.0f), 0.5f, 1e-5f);
        // Each t lies in the first half and its partner in the second, so both branches are
        // compared. InOutQuad at 0.3 of 2 gives 2 * 0.15^2 = 0.045, and at 1.7 it gives 0.955.
        for (float t : {0.1f, 0.3f, 0.7f}) EXPECT_NEAR(Ease(TypeAt(i), t, 2.0f) + Ease(TypeAt(i), 2.0f - t, 2.0f), 1.0f, 1e-4f);
    }
}

struct Known {
    EaseType type;
    // The elastic curves read overshoot as their amplitude.
    float time, duration, overshoot, period, value;
};

TEST(Ease, KnownValues) {
    const Known cases[] = {
        {EaseType::Linear, 0.5f, 2.0f, 1.7f, 0.0f, 0.25f},
        {EaseType::Linear, 3.0f, 2.0f, 1.7f, 0.0f, 1.5f},  // time is not clamped
        {EaseType::InSine, 0.5f, 1.0f, 1.7f, 0.0f, 0.29289322f},
        {EaseType::OutSine, 0.5f, 1.0f, 1.7f, 0.0f, 0.70710678f},
        {EaseType::InQuad, 0.5f, 1.0f, 1.7f, 0.0f, 0.25f},
        {EaseType::OutQuad, 0.5f, 1.0f, 1.7f, 0.0f, 0.75f},
        {EaseType::InOutQuad, 0.25f, 1.0f, 1.7f, 0.0f, 0.125f},
        {EaseType::InOutQuad, 0.75f, 1.0f, 1.7f, 0.0f, 0.875f},
        {EaseType::InCubic, 1.0f, 2.0f, 1.7f, 0.0f, 0.125f},
        {EaseType::OutCubic, 0.5f, 1.0f, 1.7f, 0.0f, 0.875f},
        {EaseType::InOutCubic, 0.25f, 1.0f, 1.7f, 0.0f, 0.0625f},
        {EaseType::InQuart, 0.5f, 1.0f, 1.7f, 0.0f, 0.0625f},
        {EaseType::OutQuart, 0.5f, 1.0f, 1.7f, 0.0f, 0.9375f},
        {EaseType::InQuint, 0.5f, 1.0f, 1.7f, 0.0f, 0.03125f},
        {EaseType::OutQuint, 0.5f, 1.0f, 1.7f, 0.0f, 0.96875f},
        {EaseType::InExpo, 0.5f, 1.0f, 1.7f, 0.0f, 0.03125f},
        {EaseType::OutExpo, 0.5f, 1.0f, 1.7f, 0.0f, 0.96875f},
        {EaseType::InOutExpo, 0.25f, 1.0f, 1.7f, 0.0f, 0.015625f},
        {EaseType::InCirc, 0.5f, 1.0f, 1.7f, 0.0f, 0.13397460f},
        {EaseType::OutCirc, 0.5f, 1.0f, 1.7f, 0.0f, 0.86602540f},
        {EaseType::InBack, 0.5f, 1.0f, 1.7f, 0.0f, -0.0875f},
        {EaseType::OutBack, 0.5f, 1.0f, 1.7f, 0.0f, 1.0875f},
        {EaseType::InBack, 0.5f, 1.0f, 0.0f, 0.0f, 0.125f},  // no overshoot: the cubic
        {EaseType::InOutBack, 0.25f, 1.0f, 1.7f, 0.0f, -0.09953125f},
        {EaseType::OutBounce, 0.5f, 1.0f, 1.7f, 0.0f, 0.765625f},
        {EaseType::OutBounce, 0.2f, 1.0f, 1.7f, 0.0f, 0.3025f},
        {EaseType::InBounce, 0.5f, 1.0f, 1.7f, 0.0f, 0.234375f},
        {EaseType::InOutBounce, 0.25f, 1.0f, 1.7f, 0.0f, 0.1171875f},
        // Period 0 picks 0.3 of the duration; an amplitude below 1 counts as 1 (phase shift period / 4).
        {EaseType::OutElastic, 0.5f, 1.0f, 0.5f, 0.0f, 1.015625f},
        {EaseType::OutElastic, 0.5f, 1.0f, 0.5f, 0.3f, 1.015625f},
        {EaseType::InElastic, 0.5f, 1.0f, 0.5f, 0.0f, -0.015625f},
        // Amplitude 1.7 and period 0.5: the shift is period / 2pi * asin(1 / 1.7).
        {EaseType::OutElastic, 0.25f, 1.0f, 1.7f, 0.5f, 1.1767767f},
        {EaseType::InOutElastic, 0.5f, 1.0f, 1.7f, 0.0f, 0.5f},
    };
    for (const Known& c : cases) {
        SCOPED_TRACE(std::string(EaseTypeName(c.type)) + " at " + std::to_string(c.time));
        EXPECT_NEAR(Ease(c.type, c.time, c.duration, c.overshoot, c.period), c.value, 1e-4f);
    }
}

TEST(Ease, ADurationNotAboveZeroOrAnUnknownTypeIsFinished) {
    // NaN fails every comparison, so a guard written as d <= 0 would let it through.
    for (float d : {0.0f, -1.0f, std::nanf("")}) {
        // Time 0 would normally give the start value, so the 1 can only come from the duration
        // check.
        EXPECT_EQ(Ease(EaseType::InQuad, 0.0f, d), 1.0f);
        EXPECT_EQ(Ease(EaseType::InElastic, 0.0f, d), 1.0f);
    }
    EXPECT_EQ(Ease(static_cast<EaseType>(kEaseTypeCount), 0.1f, 1.0f), 1.0f);
    EXPECT_EQ(EaseTypeName(static_cast<EaseType>(kEaseTypeCount)), "");
    EXPECT_EQ(EaseTypeName(static_cast<EaseType>(-1)), "");
}

}  // namespace
}  // namespace engine
