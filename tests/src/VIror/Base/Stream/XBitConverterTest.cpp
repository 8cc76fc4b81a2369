/*
 * Checks that the byte-swapping helpers reverse the bytes of 16, 32 and 64-bit integers and of
 * floats and doubles, and that a second swap restores the input.
 */
#include "VIror/Base/Stream/XBitConverter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using VIror::XBitConverter;

TEST(XBitConverter, SwapsReverseTheBytes) {
    EXPECT_EQ(XBitConverter::SwapUInt16(0x1234), 0x3412);
    // Swapping can move a set bit into the sign position: 0x0180 becomes 0x8001, a negative
    // int16_t, hence the cast on the expected side.
    EXPECT_EQ(XBitConverter::SwapInt16(0x0180), static_cast<int16_t>(0x8001));
    EXPECT_EQ(XBitConverter::SwapUInt32(0x01020304u), 0x04030201u);
    EXPECT_EQ(XBitConverter::SwapInt32(1), 0x01000000);
    EXPECT_EQ(XBitConverter::SwapUInt64(0x0102030405060708ull), 0x0807060504030201ull);
    EXPECT_EQ(XBitConverter::SwapInt64(-2), static_cast<int64_t>(0xFEFFFFFFFFFFFFFFull));
    // Swapped floats are compared as integers, since their value says little: 1.0f is 0x3F800000
    // and turns into 0x0000803F.
    EXPECT_EQ(std::bit_cast<uint32_t>(XBitConverter::SwapFloat(1.0f)), 0x0000803Fu);
    EXPECT_EQ(std::bit_cast<uint64_t>(XBitConverter::SwapDouble(1.0)), 0x000000000000F03Full);
}

TEST(XBitConverter, SwappingTwiceGivesBackTheValue) {
    for (const int64_t v : {int64_t{0}, int64_t{-1}, std::numeric_limits<int64_t>::min(),
                            std::numeric_limits<int64_t>::max(), int64_t{0x123456789A}}) {
        EXPECT_EQ(XBitConverter::SwapInt64(XBitConverter::SwapInt64(v)), v);
        EXPECT_EQ(XBitConverter::SwapUInt64(XBitConverter::SwapUInt64(static_cast<uint64_t>(v))),
                  static_cast<uint64_t>(v));
        // The narrower checks use the low bits of the same value: 0x123456789A is cut to
        // 0x3456789A here and to 0x789A for 16 bits.
        EXPECT_EQ(XBitConverter::SwapInt32(XBitConverter::SwapInt32(static_cast<int32_t>(v))),
                  static_cast<int32_t>(v));
        EXPECT_EQ(XBitConverter::SwapInt16(XBitConverter::SwapInt16(static_cast<int16_t>(v))),
                  static_cast<int16_t>(v));
    }
    // 1.0f swapped is a tiny denormal and 2.0 swapped a NaN-free pattern; a signalling NaN pattern
    // must survive the round trip bit for bit too.
    for (const uint32_t bits : {0x3F800000u, 0x7F800001u, 0x00000001u, 0x8000803Fu}) {
        const float f = std::bit_cast<float>(bits);
        // Comparing bits is needed because a NaN is not equal to itself.
        EXPECT_EQ(std::bit_cast<uint32_t>(XBitConverter::SwapFloat(XBitConverter::SwapFloat(f))), bits);
    }
    // The last pattern swaps to 0x7FF0000000000000, infinity, so the value in between is a special
    // one as well.
    for (const uint64_t bits : {0x3FF0000000000000ull, 0x7FF0000000000001ull, 0x000000000000F07Full}) {
        const double d = std::bit_cast<double>(bits);
        EXPECT_EQ(std::bit_cast<uint64_t>(XBitConverter::SwapDouble(XBitConverter::SwapDouble(d))), bits);
    }
}
