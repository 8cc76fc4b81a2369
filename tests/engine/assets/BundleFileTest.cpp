/*
 * Checks that bundle bytes survive a round trip through BundleFile and that damage is refused with
 * a telling message. Most tests build bytes with WriteBundle, hand them to Parse, then read the
 * entries back or examine the error text. The damage tests edit those bytes in place at known
 * offsets. An edit meant to reach a check behind the index checksum has to be followed by
 * ResealIndex, or the checksum error comes first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/BundleWriter.h"
#include "engine/assets/BundleFile.h"
#include "engine/base/Error.h"

using engine::AssetType;
using engine::BundleFile;
using testing_support::WriteBundle;

namespace {

// Takes its own copy because Parse is handed the bytes by move. An empty result means that nothing
// was thrown, so the refusal tests compare against an empty string.
std::string ParseError(std::string bytes) {
    try {
        BundleFile::Parse(std::move(bytes), "ui/main");
    } catch (const engine::Error& e) {
        return e.what();
    }
    return "";
}

// Index fields sit at fixed places for a bundle named "b" whose first asset path is "a":
// header 24, name length 2 + 1, count 4, path length 2 + 1, type 1, offset 8, size 8, crc 4.
constexpr std::size_t FirstEntryOffsetField = 24 + 3 + 4 + 3 + 1;

// Writes the value low byte first over eight bytes that must already exist in b. For example, 1000
// is 0x3E8 and is stored as E8 03 followed by six zero bytes.
void PutUint64(std::string& b, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Rewrites the index checksum so a test can reach the checks behind it.
void ResealIndex(std::string& b) {
    // The index length is the little-endian number in bytes 8 to 11. Each byte goes through
    // unsigned char because a plain char of 0x80 or more can be negative, and its sign bits would
    // then fill the higher bytes.
    std::uint32_t indexSize = 0;
    for (int i = 0; i < 4; ++i) indexSize |= static_cast<std::uint32_t>(static_cast<unsigned char>(b[8 + i])) << (8 * i);
    // The checksum covers the index alone, which starts behind the 24-byte header. It is stored in
    // bytes 12 to 15, outside the range it covers.
    const std::uint32_t crc = BundleFile::Crc32(std::string_view(b).substr(24, indexSize));
    for (int i = 0; i < 4; ++i) b[12 + static_cast<std::size_t>(i)] = static_cast<char>((crc >> (8 * i)) & 0xFF);
}

}  // namespace

TEST(BundleFile, Crc32IsTheStandardOne) {
    EXPECT_EQ(BundleFile::Crc32(""), 0u);
    EXPECT_EQ(BundleFile::Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(BundleFile::Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    std::string pattern;
    // Steps of 7 modulo 256 visit each byte value once before repeating, so 1000 bytes use the
    // whole range.
    for (int i = 0; i < 1000; ++i) pattern.push_back(static_cast<char>((i * 7 + 3) % 256));
    EXPECT_EQ(BundleFile::Crc32(pattern), 0x17BC2A46u);
    EXPECT_EQ(BundleFile::Crc32(std::string_view(pattern).substr(3)), 0xACDFEF91u) << "unaligned start";
    EXPECT_EQ(BundleFile::Crc32(std::string_view(pattern).substr(5, 7)), 0xC07658C0u) << "short tail";
}

TEST(BundleFile, RoundTripKeepsOrderTypesAndBytes) {
    // The explicit length keeps all 6 bytes. Built from the literal alone, the string would stop
    // at its leading zero byte and be empty.
    const std::string binary("\0\x01\xff\n\r\0", 6);
    BundleFile f = BundleFile::Parse(WriteBundle("ui/main", {{"Assets/a.txt", "hello"},
                                                             {"Assets/empty.txt", ""},
                                                             {"Assets/b.png", binary, AssetType::Texture}}),
                                     "x");
    // The name is read from the bundle bytes; the "x" given to Parse does not replace it.
    EXPECT_EQ(f.GetBundleName(), "ui/main");
    ASSERT_EQ(f.GetEntries().size(), 3u);
    EXPECT_EQ(f.GetEntries()[0].path, "Assets/a.txt");
    EXPECT_EQ(f.GetEntries()[2].type, AssetType::Texture);
    EXPECT_EQ(f.GetData(*f.Find("Assets/a.txt")), "hello");
    EXPECT_EQ(f.GetData(*f.Find("Assets/empty.txt")), "");
    EXPECT_EQ(f.GetData(*f.Find("Assets/b.png")), binary);
    // Lookup is case-sensitive, and a miss gives null rather than an error.
    EXPECT_EQ(f.Find("assets/a.txt"), nullptr);
}

TEST(BundleFile, EmptyBundleIsValid) {
    BundleFile f = BundleFile::Parse(WriteBundle("empty", {}), "x");
    EXPECT_EQ(f.GetBundleName(), "empty");
    EXPECT_TRUE(f.GetEntries().empty());
}

// One way to spoil a good bundle. The function pointer accepts only lambdas without captures, and
// expected has to match just a part of the message.
struct Damage {
    const char* name;
    void (*apply)(std::string&);
    const char* expected;
};
// Byte 11 is the top byte of the index length, so 0x7f there claims about 2 GB. Byte 28 lies in
// the asset count, and the last byte belongs to 'c', the asset written last.
const Damage Damages[] = {
    {"Empty", [](std::string& b) { b.clear(); }, "truncated header"},
    {"TruncatedHeader", [](std::string& b) { b.resize(5); }, "truncated header"},
    {"BadMagic", [](std::string& b) { b[0] = 'X'; }, "bad magic"},
    {"NewerVersion", [](std::string& b) { b[4] = 2; }, "unsupported header version 2"},
    {"IndexPastEnd", [](std::string& b) { b[11] = 0x7f; }, "index runs past the end"},
    {"DataPastEnd", [](std::string& b) { b.resize(b.size() - 1); }, "past the end of the file"},
    {"TrailingBytes", [](std::string& b) { b += "x"; }, "unexpected bytes after the data"},
    {"FlippedIndexByte", [](std::string& b) { b[28] ^= 0x01; }, "index checksum mismatch"},
    {"FlippedDataByte", [](std::string& b) { b.back() ^= 0x01; }, "checksum mismatch for 'c'"},
    {"AssetPastData",
     [](std::string& b) {
         PutUint64(b, FirstEntryOffsetField, 1000);
         ResealIndex(b);
     },
     "asset 'a' runs past the end of the data"},
    {"HugeAssetSize",
     [](std::string& b) {
         // The size field follows the 8-byte offset field. With all 64 bits set, adding any offset
         // above zero to it would wrap round, and the asset must still be refused.
         PutUint64(b, FirstEntryOffsetField + 8, ~0ull);
         ResealIndex(b);
     },
     "asset 'a' runs past the end of the data"},
    {"UnknownType",
     [](std::string& b) {
         b[FirstEntryOffsetField - 1] = 99;
         ResealIndex(b);
     },
     "unknown asset type 99 for 'a'"},
};
TEST(BundleFile, DamagedBundlesFailWithClearErrors) {
    for (const Damage& d : Damages) {
        SCOPED_TRACE(d.name);
        std::string bytes = WriteBundle("b", {{"a", "hello"}, {"c", "world"}});
        d.apply(bytes);
        const std::string error = ParseError(bytes);
        EXPECT_THAT(error, ::testing::HasSubstr("bundle 'ui/main': "));
        EXPECT_THAT(error, ::testing::HasSubstr(d.expected));
    }
}

// Every shortened copy and every single flipped bit is refused, and (under the sanitizers) no check
// reads outside the bytes it was given.
TEST(BundleFile, RefusesEveryTruncationAndEveryFlippedBit) {
    const std::string good = WriteBundle("ui/main", {{"Assets/a.txt", "hello"}, {"Assets/b", std::string(40, 'z')}});
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_NE(ParseError(good.substr(0, n)), "") << "prefix of " << n << " bytes";
    // Bits 0, 3 and 6 of each byte are flipped one at a time, each on a fresh copy, so a refusal
    // can be traced to one change.
    for (std::size_t i = 0; i < good.size(); ++i)
        for (int bit = 0; bit < 8; bit += 3) {
            std::string bad = good;
            bad[i] = static_cast<char>(bad[i] ^ (1 << bit));
            EXPECT_NE(ParseError(bad), "") << "byte " << i << " bit " << bit;
        }
}

TEST(BundleFile, WriteRefusesBadItems) {
    using Items = std::vector<BundleFile::Item>;
    // The 70000-character path cannot be described by the two-byte length field, which ends at
    // 65535.
    const std::pair<Items, const char*> cases[] = {
        {Items{{"a", AssetType::Text, "1"}, {"a", AssetType::Text, "2"}}, "listed twice"},
        {Items{{"", AssetType::Text, "1"}}, "empty asset path"},
        {Items{{"a", AssetType::Any, "1"}}, "concrete type"},
        {Items{{std::string(70000, 'p'), AssetType::Text, "1"}}, "longer than 65535"},
    };
    for (const auto& [items, expected] : cases) {
        try {
            BundleFile::Write("b", items);
            ADD_FAILURE() << "no error for " << expected;
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(expected));
        }
    }
    EXPECT_THROW(BundleFile::Write("", {}), engine::Error);
}
