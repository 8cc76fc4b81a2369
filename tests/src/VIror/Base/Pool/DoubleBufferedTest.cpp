/*
 * GetNext swaps the two buffers and returns the new current one, so the four calls answer b, a, a,
 * b.
 */
#include "VIror/Base/Pool/DoubleBuffered.h"

#include <gmock/gmock.h>

#include <vector>

TEST(DoubleBuffered, CurrentNextCurrentAnswersBAA) {
    VIror::DoubleBuffered<std::vector<int>> buffers;
    auto* b = &buffers.GetCurrent();
    auto* a = &buffers.GetNext();
    EXPECT_NE(a, b);
    EXPECT_EQ(&buffers.GetCurrent(), a);
    EXPECT_EQ(&buffers.GetNext(), b);
}
