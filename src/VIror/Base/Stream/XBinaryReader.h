#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Base/Stream/Stream.h"
#include "engine/base/Error.h"

namespace VIror {

class MemoryStream;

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

    bool ReadBool();  // any non-zero byte is true
    uint8_t ReadByte();
    int8_t ReadSByte();
    int16_t ReadShort();
    uint16_t ReadUShort();
    int32_t ReadInt();
    uint32_t ReadUInt();
    int64_t ReadLong();
    uint64_t ReadULong();
    float ReadFloat();
    double ReadDouble();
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
    U ReadOrdered();
    void Take(uint8_t* dst, size_t count);
    void CheckOpen() const;

    std::shared_ptr<Stream> m_stream;
    MemoryStream* m_memory = nullptr;  // the stream when it is exactly a MemoryStream
    bool m_littleEndian = false;
    bool m_closed = false;
};

}  // namespace VIror
