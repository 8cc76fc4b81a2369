/*
 * Builds scene files in memory with WorldSceneData and checks what
 * SceneLayerRecord::LoadWorldBlock puts into a SceneBlock. The loader first gets past up to three
 * sections, each opened by a type word, and then reads the block record: start, size and one byte
 * per cell. Well-formed input must give the whole record whatever stands before it; cut or
 * impossible input must throw engine::Error and leave the block without data.
 */
#include <gtest/gtest.h>

#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/SceneLayerRecord.h"
#include "common/WorldSceneData.h"

using engine::Vector3Int;
using testing_support::WorldSceneData;
using Section = WorldSceneData::Section;

namespace {

VIror::XBinaryReader ReaderOf(const std::string& bytes) { return VIror::XBinaryReader(std::vector<uint8_t>(bytes.begin(), bytes.end())); }

}  // namespace

// Whatever the sections, the block record after them is read whole: its start, size and bytes.
TEST(SceneLayerRecord, ReadsTheBlockRecordAfterUpToThreeSections) {
    struct Case {
        const char* name;
        std::vector<Section> sections;
    };
    // A section such as {5, 1, 2, 3, 2, 9} is a type word and four ints, the last two its size, so
    // 3 x 2 = 6 bytes follow the head. Types 0 and 3 are a word alone, and 3 ends the list early.
    const Case cases[] = {
        {"type 3 first: the record follows that word", {{3}}},
        {"types 0, 5, 0: the type-5 bytes skipped, no type word before the record", {{0}, {5, 1, 2, 3, 2, 9}, {0}}},
        {"three data sections", {{7, 0, 0, 2, 2, 1}, {5, 0, 0, 1, 4, 1}, {9, -1, -1, 0, 6}}},
        {"types 0, 0, 0", {{0}, {0}, {0}}},
        {"type 0 then 3", {{0}, {3}}},
        {"a data section then 3", {{6, 4, 4, 3, 1, 1}, {3}}},
        {"a data section of no bytes then 3", {{4, 0, 0, 0, 5}, {3}}},
    };
    for (const Case& c : cases) {
        auto d = WorldSceneData::Empty(-2, 5, 3, 2);
        d.block = {0, 1, 2, 3, 4, 5};
        d.sections = c.sections;
        auto reader = ReaderOf(d.Bytes());
        VIror::SceneBlock block;
        VIror::SceneLayerRecord::LoadWorldBlock(block, reader);
        EXPECT_EQ(block.GetStartPosition(), Vector3Int(-2, 5, 0)) << c.name;
        EXPECT_EQ(block.GetSize(), Vector3Int(3, 2, 0)) << c.name;
        ASSERT_NE(block.GetBlockData(), nullptr) << c.name;
        EXPECT_EQ(*block.GetBlockData(), d.block) << c.name;
        EXPECT_FALSE(reader.GetLittleEndian()) << c.name << ": the reader's byte order is given back";
    }
}

// A fourth type word is not read: after three sections the next int is the record's startX.
TEST(SceneLayerRecord, ReadsNoFourthTypeWord) {
    // startX is 3 on purpose: a loader that read a fourth type word would take it for the ending
    // type and read the rest of the record four bytes late.
    auto d = WorldSceneData::Empty(3, 0, 1, 1);
    d.sections = {{0}, {0}, {0}};
    auto reader = ReaderOf(d.Bytes());
    VIror::SceneBlock block;
    VIror::SceneLayerRecord::LoadWorldBlock(block, reader);
    EXPECT_EQ(block.GetStartPosition(), Vector3Int(3, 0, 0));
}

TEST(SceneLayerRecord, RefusesDamageBeforeSkippingOrAllocating) {
    auto whole = WorldSceneData::Empty(0, 0, 2, 2);
    whole.sections = {{5, 0, 0, 2, 3, 7}, {3}};
    const std::string bytes = whole.Bytes();
    std::string negative;
    for (int32_t v : {5, 0, 0, -2, 3}) testing_support::PutInt32(negative, v);
    std::string hugeBytes;  // a section head asking for 2^62 bytes
    for (int32_t v : {5, 0, 0, 0x7FFFFFFF, 0x7FFFFFFF}) testing_support::PutInt32(hugeBytes, v);
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The section head is five ints, 20 bytes, and its 2 x 3 cells take 6 more: a cut at 12 falls
    // in the head, a cut at 22 after two of the six bytes.
    const Case cases[] = {
        {"empty file", ""},
        {"cut inside a type word", bytes.substr(0, 2)},
        {"cut inside a section head", bytes.substr(0, 12)},
        {"cut inside the section's bytes", bytes.substr(0, 22)},
        {"cut inside the block record", bytes.substr(0, bytes.size() - 1)},
        {"negative section size", negative + bytes},
        {"section larger than the file", hugeBytes + bytes},
    };
    for (const Case& c : cases) {
        auto reader = ReaderOf(c.bytes);
        VIror::SceneBlock block;
        EXPECT_THROW(VIror::SceneLayerRecord::LoadWorldBlock(block, reader), engine::Error) << c.name;
        EXPECT_EQ(block.GetBlockData(), nullptr) << c.name;
    }
}
