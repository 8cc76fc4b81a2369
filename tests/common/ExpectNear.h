/*
 * Compares vectors one component at a time with non-fatal checks, so a single call reports every
 * component that is off by more than eps.
 */
#pragma once
#include <gtest/gtest.h>

#include "engine/math/Vector.h"

namespace testing_support {

// Component-wise EXPECT_NEAR for vectors.
inline void ExpectNear(engine::Vector2 a, engine::Vector2 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}
inline void ExpectNear(engine::Vector3 a, engine::Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace testing_support
