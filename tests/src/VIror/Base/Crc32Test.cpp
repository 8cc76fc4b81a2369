/*
 * Checks the CRC-32 of byte arrays and of files against fixed values, going from the lookup table
 * to whole inputs. The checksum starts at 0xFFFFFFFF and is not inverted at the end, so empty
 * input gives that start value. File results are compared with the in-memory ones, and an
 * unreadable path gives 0, which keeps it distinct from an empty file.
 */
#include "VIror/Base/Crc32.h"

#include <gtest/gtest.h>

#include "common/TempDir.h"

using VIror::Crc32;

namespace {
std::vector<uint8_t> Ascii(const std::string& s) { return {s.begin(), s.end()}; }
}  // namespace

TEST(Crc32, TableIsTheMsbFirstTableOfItsPolynomial) {
    EXPECT_EQ(Crc32::crcTable[0], 0u);
    EXPECT_EQ(Crc32::crcTable[1], 0x04C11DB7u);
    // Entry 2 is entry 1 shifted left by one bit.
    EXPECT_EQ(Crc32::crcTable[2], 0x09823B6Eu);
    EXPECT_EQ(Crc32::crcTable[128], 0x690CE0EEu);
    EXPECT_EQ(Crc32::crcTable[255], 0xB1F740B4u);
}

TEST(Crc32, KnownChecksums) {
    EXPECT_EQ(Crc32::GetCrc32(Ascii("123456789")), 0x0376E6E7u);
    EXPECT_EQ(Crc32::GetCrc32(std::vector<uint8_t>{}), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32::GetCrc32(std::vector<uint8_t>{0x00}), 0x4E08BFB4u);
    EXPECT_EQ(Crc32::GetCrc32(Ascii("The quick brown fox jumps over the lazy dog")), 0xBA62119Eu);
}

TEST(Crc32, FileChecksumMatchesBytesAndMissingFileIsZero) {
    testing_support::TempDir dir;
    std::string big;
    for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>(i * 31));  // several read pieces
    const std::string path = dir.Write("data.bin", big);
    EXPECT_EQ(Crc32::GetFileCrc32(path), Crc32::GetCrc32(Ascii(big)));
    EXPECT_EQ(Crc32::GetFileCrc32(dir.Write("empty.bin", "")), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32::GetFileCrc32(dir.Str() + "/missing.bin"), 0u);
    EXPECT_EQ(Crc32::GetFileCrc32(dir.Str()), 0u) << "a folder is not a file";
}
