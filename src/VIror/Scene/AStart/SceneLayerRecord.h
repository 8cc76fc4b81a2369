#pragma once
// World-map scene data: up to three typed sections in front of one block record (all int32
// little-endian). Type 0 is an empty slot; type 3 says the block record follows at once; any other
// type is followed by x, y, width, height and width * height bytes, which nothing uses. After the
// third section the block record follows without a type word. The layout is in docs/formats.md.
#include <cstdint>

namespace VIror {

class SceneBlock;
class XBinaryReader;

class SceneLayerRecord {
public:
    static constexpr int32_t TypeEmpty = 0;
    static constexpr int32_t TypeBlockRecord = 3;
    static constexpr int MaxSections = 3;

    // Reads the sections, leaving the reader at the block record, little-endian whatever the
    // reader's setting. A section with a negative size throws engine::Error; one whose bytes run
    // past the end throws EndOfStreamError before anything is skipped.
    static void SkipSections(XBinaryReader& reader);
    // The sections, then the block record into block (SceneBlock::LoadBlock and its errors).
    static void LoadWorldBlock(SceneBlock& block, XBinaryReader& reader);
};

}  // namespace VIror
