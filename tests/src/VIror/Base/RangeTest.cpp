/*
 * The range types keep min above max as given, without swapping or rejecting, and a default
 * RangeCircle is all zero.
 */
#include "VIror/Base/Range.h"

#include <gmock/gmock.h>

#include "VIror/Base/RangeCircle.h"
#include "VIror/Base/RangeInt.h"

TEST(Range, KeepsItsEndsUnchecked) {
    VIror::Range r(3, 1);
    EXPECT_EQ(r.min, 3);
    EXPECT_EQ(r.max, 1);
    VIror::RangeInt i(5, -2);
    EXPECT_EQ(i.min, 5);
    EXPECT_EQ(i.max, -2);
    VIror::RangeCircle c;
    EXPECT_EQ(c.radius, 0);
    EXPECT_EQ(c.center, engine::Vector2(0, 0));
}
