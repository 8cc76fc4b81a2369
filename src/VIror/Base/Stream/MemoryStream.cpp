#include "VIror/Base/Stream/MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Error.h"

namespace VIror {

MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : m_buffer(std::move(bytes)) {}

void MemoryStream::CheckOpen() const {
    if (m_closed) throw engine::Error("MemoryStream: the stream is closed");
}

size_t MemoryStream::Read(uint8_t* dst, size_t count) {
    CheckOpen();
    const size_t n = std::min(count, Remaining());
    if (n > 0) std::memcpy(dst, m_buffer.data() + m_position, n);
    m_position += n;
    return n;
}

void MemoryStream::Write(const uint8_t* src, size_t count) {
    CheckOpen();
    if (count == 0) return;
    if (m_position + count > m_buffer.size()) m_buffer.resize(m_position + count);
    std::memcpy(m_buffer.data() + m_position, src, count);
    m_position += count;
}

void MemoryStream::Close() {
    m_closed = true;
    m_buffer = {};
    m_position = 0;
}

void MemoryStream::SetLength(size_t length) {
    CheckOpen();
    m_buffer.resize(length);
}

void MemoryStream::SetPosition(size_t position) {
    CheckOpen();
    m_position = position;
}

}  // namespace VIror
