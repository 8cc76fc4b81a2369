#pragma once
// Bounds checks for readers of outside files: counts are held against the bytes a reader still
// has before anything is allocated or skipped, so damage fails with EndOfStreamError instead of a
// large allocation or a read past the end.
#include <cstddef>
#include <cstdint>

namespace VIror {

class XBinaryReader;

// Reads little-endian while it lives, then gives the reader back its byte order.
class LittleEndianScope {
public:
    explicit LittleEndianScope(XBinaryReader& reader);
    ~LittleEndianScope();
    LittleEndianScope(const LittleEndianScope&) = delete;
    LittleEndianScope& operator=(const LittleEndianScope&) = delete;

private:
    XBinaryReader& m_reader;
    bool m_was;
};

namespace ReaderBounds {

// The bytes left in the reader's stream; false when the stream cannot tell (it is not in memory).
bool BytesLeft(const XBinaryReader& reader, size_t& left);
// Reads an int32 count of entries of at least entryBytes bytes each. A count below 1 is no
// entries (0); a count whose entries cannot fit into the bytes left throws EndOfStreamError.
int32_t ReadCount(XBinaryReader& reader, size_t entryBytes);
// Passes over count bytes without keeping them; fewer bytes left throws EndOfStreamError before
// any is consumed where the stream can tell.
void Skip(XBinaryReader& reader, uint64_t count);

}  // namespace ReaderBounds
}  // namespace VIror
