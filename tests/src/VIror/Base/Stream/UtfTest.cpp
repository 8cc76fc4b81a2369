#include "VIror/Base/Stream/Utf.h"

#include <gtest/gtest.h>

using VIror::Utf;
using Bytes = std::vector<uint8_t>;

TEST(Utf, Utf8RoundTripKeepsTextOutsideAscii) {
    const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    const Bytes bytes = Utf::StringToUtf8Bytes(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(Utf::Utf8BytesToString(bytes), text);
}

TEST(Utf, InvalidUtf8BecomesOneReplacementPerBrokenSequence) {
    const std::string R = "\xEF\xBF\xBD";
    struct Case {
        Bytes bytes;
        std::string expected;
    };
    const Case cases[] = {
        {{0xFF}, R},
        {{'a', 0x80, 'b'}, "a" + R + "b"},
        {{0xC3}, R},                              // cut short at the end
        {{0xE4, 0xB8, 'x'}, R + "x"},             // a truncated three-byte sequence is one error
        {{0xC0, 0xAF}, R + R},                    // overlong forms are never valid
        {{0xED, 0xA0, 0x80}, R + R + R},          // an encoded surrogate
        {{0xF4, 0x90, 0x80, 0x80}, R + R + R + R},  // above U+10FFFF
        {{0xF0, 0x9F, 0x98, 0x80}, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf::Utf8BytesToString(c.bytes), c.expected);
}

TEST(Utf, Utf16IsLittleEndianWithoutByteOrderMark) {
    EXPECT_EQ(Utf::StringToUtf16Bytes("A\xC3\xA9"), (Bytes{'A', 0, 0xE9, 0}));
    // U+1F600 becomes the surrogate pair D83D DE00.
    EXPECT_EQ(Utf::StringToUtf16Bytes("\xF0\x9F\x98\x80"), (Bytes{0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(Utf::StringToUtf16Bytes(""), Bytes{});
}

TEST(Utf, Utf16RoundTripAndBrokenInput) {
    const std::string text = "x\xE4\xB8\xAD\xF0\x9F\x98\x80y";
    EXPECT_EQ(Utf::Utf16BytesToString(Utf::StringToUtf16Bytes(text)), text);
    const std::string R = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf::Utf16BytesToString(Bytes{0x3D, 0xD8, 'a', 0}), R + "a");  // lone high surrogate
    EXPECT_EQ(Utf::Utf16BytesToString(Bytes{0x00, 0xDE}), R);                // lone low surrogate
    EXPECT_EQ(Utf::Utf16BytesToString(Bytes{'a', 0, 'b'}), "a" + R);         // odd last byte
}
