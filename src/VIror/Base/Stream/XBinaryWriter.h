#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <bit>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/Stream.h"

namespace VIror {

// Writes typed values onto a stream in the system's binary layout: big-endian unless LittleEndian
// is set, no padding, no type tags; text as a u16 UTF-8 byte count and the bytes, byte arrays as an
// i32 count and the bytes. One thread at a time.
class XBinaryWriter {
public:
    // Without a stream every write is discarded.
    XBinaryWriter() = default;
    explicit XBinaryWriter(std::shared_ptr<Stream> output);

    bool GetLittleEndian() const { return m_littleEndian; }
    void SetLittleEndian(bool value) { m_littleEndian = value; }
    const std::shared_ptr<Stream>& GetStream() const { return m_stream; }

    // The fixed-size writes are inline: onto a MemoryStream they cost an append each.
    void WriteBool(bool v) { WriteByte(v ? 1 : 0); }
    void WriteByte(uint8_t v) { Put(&v, 1); }
    void WriteSByte(int8_t v) { WriteByte(static_cast<uint8_t>(v)); }
    void WriteShort(int16_t v) { WriteOrdered(static_cast<uint16_t>(v)); }
    void WriteUShort(uint16_t v) { WriteOrdered(v); }
    void WriteInt(int32_t v) { WriteOrdered(static_cast<uint32_t>(v)); }
    void WriteUInt(uint32_t v) { WriteOrdered(v); }
    void WriteLong(int64_t v) { WriteOrdered(static_cast<uint64_t>(v)); }
    void WriteUlong(uint64_t v) { WriteOrdered(v); }
    void WriteFloat(float v) { WriteOrdered(std::bit_cast<uint32_t>(v)); }
    void WriteDouble(double v) { WriteOrdered(std::bit_cast<uint64_t>(v)); }
    // Text whose UTF-8 form is longer than 65,535 bytes cannot be announced by the count: it is
    // refused with engine::Error before anything is written.
    void WriteString(const std::string& v);
    // Arrays longer than the i32 count can hold are refused the same way.
    void WriteBytes(const std::vector<uint8_t>& v);
    void WriteBytes(const uint8_t* data, size_t count);

    // Closes the stream; later writes throw.
    void Close();

private:
    // Floats and doubles arrive here as their representation bits, so a big-endian write reverses
    // the IEEE 754 bytes themselves.
    template <class U>
    void WriteOrdered(U bits) {
        uint8_t bytes[sizeof(U)];
        if (m_littleEndian) {
            for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        } else {
            for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * (sizeof(U) - 1 - i)));
        }
        Put(bytes, sizeof(U));
    }
    void Put(const uint8_t* data, size_t count) {
        if (m_memory && !m_closed) m_memory->MemoryStream::Write(data, count);
        else PutSlow(data, count);
    }
    void PutSlow(const uint8_t* data, size_t count);

    std::shared_ptr<Stream> m_stream;
    MemoryStream* m_memory = nullptr;  // the stream when it is exactly a MemoryStream
    bool m_littleEndian = false;
    bool m_closed = false;
};

}  // namespace VIror
