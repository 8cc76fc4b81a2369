#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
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

    // Inline so that readers and writers that know their stream is a MemoryStream call them
    // without a virtual call per field.
    size_t Read(uint8_t* dst, size_t count) override {
        CheckOpen();
        const size_t n = std::min(count, Remaining());
        if (n > 0) std::memcpy(dst, m_buffer.data() + m_position, n);
        m_position += n;
        return n;
    }
    void Write(const uint8_t* src, size_t count) override {
        CheckOpen();
        if (count == 0) return;
        if (m_position == m_buffer.size()) {
            m_buffer.insert(m_buffer.end(), src, src + count);
        } else {
            if (m_position + count > m_buffer.size()) m_buffer.resize(m_position + count);
            std::memcpy(m_buffer.data() + m_position, src, count);
        }
        m_position += count;
    }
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
    void CheckOpen() const {
        if (m_closed) ThrowClosed();
    }
    [[noreturn]] static void ThrowClosed();

    std::vector<uint8_t> m_buffer;
    size_t m_position = 0;
    bool m_closed = false;
};

}  // namespace VIror
