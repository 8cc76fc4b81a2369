#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <bit>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/Stream.h"
#include "engine/base/Error.h"

namespace VIror {

// A read that needs more bytes than the stream still holds.
class EndOfStreamError : public engine::Error {
public:
    EndOfStreamError() : engine::Error("XBinaryReader: unable to read beyond the end of the stream") {}
};

// Reads typed values in the layout XBinaryWriter writes (big-endian unless LittleEndian is set).
// Every read that finds fewer bytes than it needs throws EndOfStreamError, counted reads included;
// a counted read allocates no more than the bytes that actually arrive. One thread at a time.
class XBinaryReader {
public:
    explicit XBinaryReader(std::shared_ptr<Stream> input);
    // A reader over its own in-memory copy of bytes.
    explicit XBinaryReader(std::vector<uint8_t> bytes);

    bool GetLittleEndian() const { return m_littleEndian; }
    void SetLittleEndian(bool value) { m_littleEndian = value; }
    const std::shared_ptr<Stream>& GetStream() const { return m_stream; }

    // The fixed-size reads are inline: from a MemoryStream they cost a copy each.
    bool ReadBool() { return ReadByte() != 0; }  // any non-zero byte is true
    uint8_t ReadByte() {
        uint8_t b;
        Take(&b, 1);
        return b;
    }
    int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
    int16_t ReadShort() { return static_cast<int16_t>(ReadOrdered<uint16_t>()); }
    uint16_t ReadUShort() { return ReadOrdered<uint16_t>(); }
    int32_t ReadInt() { return static_cast<int32_t>(ReadOrdered<uint32_t>()); }
    uint32_t ReadUInt() { return ReadOrdered<uint32_t>(); }
    int64_t ReadLong() { return static_cast<int64_t>(ReadOrdered<uint64_t>()); }
    uint64_t ReadULong() { return ReadOrdered<uint64_t>(); }
    float ReadFloat() { return std::bit_cast<float>(ReadOrdered<uint32_t>()); }
    double ReadDouble() { return std::bit_cast<double>(ReadOrdered<uint64_t>()); }
    // Invalid UTF-8 becomes U+FFFD.
    std::string ReadString();
    // A negative count throws engine::Error.
    std::vector<uint8_t> ReadBytes();
    // Reads exactly count raw bytes (no count prefix).
    std::vector<uint8_t> ReadBytes(int32_t count);

    // Closes the stream; later reads throw.
    void Close();

private:
    template <class U>
    U ReadOrdered() {
        uint8_t bytes[sizeof(U)];
        Take(bytes, sizeof(U));
        U bits = 0;
        if (m_littleEndian) {
            for (size_t i = 0; i < sizeof(U); ++i) bits |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
        } else {
            for (size_t i = 0; i < sizeof(U); ++i) bits = static_cast<U>((bits << 8) | bytes[i]);
        }
        return bits;
    }
    void Take(uint8_t* dst, size_t count) {
        if (m_memory && !m_closed && m_memory->Remaining() >= count && !m_memory->IsClosed()) {
            m_memory->MemoryStream::Read(dst, count);
            return;
        }
        TakeSlow(dst, count);
    }
    void TakeSlow(uint8_t* dst, size_t count);
    void CheckOpen() const;

    std::shared_ptr<Stream> m_stream;
    MemoryStream* m_memory = nullptr;  // the stream when it is exactly a MemoryStream
    bool m_littleEndian = false;
    bool m_closed = false;
};

}  // namespace VIror
