/*
 * Moves one reader through world-map data in two steps: SkipSections stops right where the block
 * record begins, and LoadWorldBlock then passes the same reader on to the block, so the order of
 * the two calls must stay.
 */
#include "VIror/Scene/AStart/SceneLayerRecord.h"

#include <string>

#include "VIror/Base/Stream/ReaderBounds.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "engine/base/Error.h"

namespace VIror {

void SceneLayerRecord::SkipSections(XBinaryReader& reader) {
    LittleEndianScope littleEndian(reader);
    for (int i = 0; i < MaxSections; ++i) {
        const int32_t type = reader.ReadInt();
        if (type == TypeEmpty) continue;
        if (type == TypeBlockRecord) return;
        reader.ReadInt();  // x
        reader.ReadInt();  // y
        const int32_t width = reader.ReadInt(), height = reader.ReadInt();
        if (width < 0 || height < 0)
            throw engine::Error("SceneLayerRecord: section " + std::to_string(i) + " of type " + std::to_string(type) +
                                " has a negative size " + std::to_string(width) + " x " + std::to_string(height));
        // Both sides are widened before the multiplication, since 65536 x 65536 is 2^32 and does
        // not fit an int32. The sign check above has to come first: a cast of -1 would give a huge
        // unsigned size.
        ReaderBounds::Skip(reader, static_cast<uint64_t>(width) * static_cast<uint64_t>(height));
    }
}

void SceneLayerRecord::LoadWorldBlock(SceneBlock& block, XBinaryReader& reader) {
    SkipSections(reader);
    block.LoadBlock(reader);
}

}  // namespace VIror
