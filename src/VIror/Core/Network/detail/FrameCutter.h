#pragma once
// Cutting a TCP byte stream into frames: a u16 big-endian payload length, then the payload.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace VIror::detail {

// Keeps the frame being received between reads. A frame is whole once its 2 header bytes and its
// payload arrived (a zero-length frame with its header alone); frames split over reads are assembled
// as they come, copying each payload byte once, straight into its own buffer.
class FrameCutter {
public:
    // Calls onFrame(std::vector<uint8_t>&&) for every frame the bytes complete, in stream order.
    template <class OnFrame>
    void Cut(const uint8_t* bytes, size_t count, OnFrame&& onFrame) {
        size_t at = 0;
        while (at < count) {
            if (m_headerFilled < 2) {
                m_header[m_headerFilled++] = bytes[at++];
                if (m_headerFilled < 2) continue;
                m_payloadLength = (static_cast<size_t>(m_header[0]) << 8) | m_header[1];
                m_payload.clear();
                m_payload.reserve(m_payloadLength);
            }
            const size_t take = std::min(m_payloadLength - m_payload.size(), count - at);
            m_payload.insert(m_payload.end(), bytes + at, bytes + at + take);
            at += take;
            if (m_payload.size() == m_payloadLength) {
                onFrame(std::move(m_payload));
                m_payload = {};
                m_headerFilled = 0;
            }
        }
    }

private:
    uint8_t m_header[2] = {0, 0};
    size_t m_headerFilled = 0;
    size_t m_payloadLength = 0;
    std::vector<uint8_t> m_payload;
};

}  // namespace VIror::detail
