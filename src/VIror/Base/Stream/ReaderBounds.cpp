/*
 * Holds counts and skips against what the reader's stream still has, and switches byte order for
 * the length of a scope. ReadCount and Skip both ask BytesLeft, and go on without the early check
 * when the stream is not in memory.
 */
#include "VIror/Base/Stream/ReaderBounds.h"

#include <algorithm>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryReader.h"

namespace VIror {

LittleEndianScope::LittleEndianScope(XBinaryReader& reader) : m_reader(reader), m_was(reader.GetLittleEndian()) {
    reader.SetLittleEndian(true);
}

LittleEndianScope::~LittleEndianScope() { m_reader.SetLittleEndian(m_was); }

namespace ReaderBounds {

bool BytesLeft(const XBinaryReader& reader, size_t& left) {
    auto* memory = dynamic_cast<MemoryStream*>(reader.GetStream().get());
    if (!memory) return false;
    left = memory->Remaining();
    return true;
}

// The count is read in the reader's current byte order. With entryBytes 8, a count of 1000 needs
// 8000 bytes left; the product is taken in 64 bits so that a large count cannot wrap to a small
// one.
int32_t ReadCount(XBinaryReader& reader, size_t entryBytes) {
    const int32_t count = reader.ReadInt();
    if (count < 1) return 0;
    size_t left = 0;
    if (BytesLeft(reader, left) && static_cast<uint64_t>(count) * entryBytes > left) throw EndOfStreamError();
    return count;
}

void Skip(XBinaryReader& reader, uint64_t count) {
    size_t left = 0;
    if (BytesLeft(reader, left)) {
        if (count > left) throw EndOfStreamError();
        // The static cast holds because BytesLeft answers true only for a MemoryStream.
        auto* memory = static_cast<MemoryStream*>(reader.GetStream().get());
        memory->SetPosition(memory->GetPosition() + static_cast<size_t>(count));
        return;
    }
    while (count > 0) {
        // Without a known length the bytes are read and dropped in pieces: 10000 goes as 4096,
        // 4096 and 1808. Pieces before a failing one stay consumed.
        const auto chunk = static_cast<int32_t>(std::min<uint64_t>(count, 4096));
        reader.ReadBytes(chunk);
        count -= static_cast<uint64_t>(chunk);
    }
}

}  // namespace ReaderBounds
}  // namespace VIror
