#pragma once
#include <cstdint>
#include <vector>

#include "VIror/Base/Stream/Stream.h"

namespace VIror {

// A growable byte stream in memory with a position. Writing past the end grows it; reading stops at
// its length.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    // A stream holding bytes, positioned at its start.
    explicit MemoryStream(std::vector<uint8_t> bytes);

    size_t Read(uint8_t* dst, size_t count) override;
    void Write(const uint8_t* src, size_t count) override;
    void Close() override;
    bool IsClosed() const { return m_closed; }

    size_t GetLength() const { return m_buffer.size(); }
    // Shortens or lengthens (with zero bytes) the stream; the position stays, even past the end.
    void SetLength(size_t length);
    size_t GetPosition() const { return m_position; }
    void SetPosition(size_t position);
    size_t Remaining() const { return m_position < m_buffer.size() ? m_buffer.size() - m_position : 0; }

    // The bytes of the stream, from 0 to its length. Good until the next write or SetLength.
    const uint8_t* Data() const { return m_buffer.data(); }
    std::vector<uint8_t> ToArray() const { return m_buffer; }

private:
    void CheckOpen() const;

    std::vector<uint8_t> m_buffer;
    size_t m_position = 0;
    bool m_closed = false;
};

}  // namespace VIror
