#include "VIror/Base/Stream/XBinaryReader.h"

#include <algorithm>
#include <bit>
#include <typeinfo>

#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/Utf.h"
#include "engine/lua/Register.h"

namespace VIror {
namespace {
// Counted reads grow their result by at most this much ahead of the bytes that arrived, so a forged
// count cannot make the reader allocate a large buffer for data that is not there.
constexpr size_t ReadChunk = 64 * 1024;
}  // namespace

XBinaryReader::XBinaryReader(std::shared_ptr<Stream> input) : m_stream(std::move(input)) {
    ENGINE_ASSERT(m_stream != nullptr, "XBinaryReader needs a stream");
    if (typeid(*m_stream) == typeid(MemoryStream)) m_memory = static_cast<MemoryStream*>(m_stream.get());
}

XBinaryReader::XBinaryReader(std::vector<uint8_t> bytes)
    : m_stream(std::make_shared<MemoryStream>(std::move(bytes))) {
    m_memory = static_cast<MemoryStream*>(m_stream.get());
}

void XBinaryReader::CheckOpen() const {
    if (m_closed) throw engine::Error("XBinaryReader: the reader is closed");
}

inline void XBinaryReader::Take(uint8_t* dst, size_t count) {
    CheckOpen();
    if (m_memory) {
        if (m_memory->MemoryStream::Read(dst, count) != count) throw EndOfStreamError();
        return;
    }
    while (count > 0) {
        const size_t n = m_stream->Read(dst, count);
        if (n == 0) throw EndOfStreamError();
        dst += n;
        count -= n;
    }
}

template <class U>
U XBinaryReader::ReadOrdered() {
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

bool XBinaryReader::ReadBool() { return ReadByte() != 0; }

uint8_t XBinaryReader::ReadByte() {
    uint8_t b;
    Take(&b, 1);
    return b;
}

int8_t XBinaryReader::ReadSByte() { return static_cast<int8_t>(ReadByte()); }
int16_t XBinaryReader::ReadShort() { return static_cast<int16_t>(ReadOrdered<uint16_t>()); }
uint16_t XBinaryReader::ReadUShort() { return ReadOrdered<uint16_t>(); }
int32_t XBinaryReader::ReadInt() { return static_cast<int32_t>(ReadOrdered<uint32_t>()); }
uint32_t XBinaryReader::ReadUInt() { return ReadOrdered<uint32_t>(); }
int64_t XBinaryReader::ReadLong() { return static_cast<int64_t>(ReadOrdered<uint64_t>()); }
uint64_t XBinaryReader::ReadULong() { return ReadOrdered<uint64_t>(); }
float XBinaryReader::ReadFloat() { return std::bit_cast<float>(ReadOrdered<uint32_t>()); }
double XBinaryReader::ReadDouble() { return std::bit_cast<double>(ReadOrdered<uint64_t>()); }

std::string XBinaryReader::ReadString() {
    const std::vector<uint8_t> bytes = ReadBytes(ReadUShort());
    return Utf::Utf8BytesToString(bytes);
}

std::vector<uint8_t> XBinaryReader::ReadBytes() { return ReadBytes(ReadInt()); }

std::vector<uint8_t> XBinaryReader::ReadBytes(int32_t count) {
    CheckOpen();
    if (count < 0) throw engine::Error("XBinaryReader.ReadBytes: negative count " + std::to_string(count));
    const auto total = static_cast<size_t>(count);
    std::vector<uint8_t> out;
    // A memory stream tells how much it holds, so a short read fails before anything is allocated.
    if (auto* memory = dynamic_cast<MemoryStream*>(m_stream.get())) {
        if (memory->Remaining() < total) throw EndOfStreamError();
        out.resize(total);
        Take(out.data(), total);
        return out;
    }
    while (out.size() < total) {
        const size_t done = out.size();
        out.resize(done + std::min(ReadChunk, total - done));
        Take(out.data() + done, out.size() - done);
    }
    return out;
}

void XBinaryReader::Close() {
    m_closed = true;
    m_stream->Close();
}


ENGINE_REGISTER(XBinaryReader) {
    using R = XBinaryReader;
    engine::lua::Class<R>("VIror.XBinaryReader")
        .Constructor<std::shared_ptr<Stream>>()
        .Constructor<std::vector<uint8_t>>()
        .Property("LittleEndian", &R::GetLittleEndian, &R::SetLittleEndian)
        .Property("BaseStream", &R::GetStream)
        .Method("ReadBool", &R::ReadBool)
        .Method("ReadByte", &R::ReadByte)
        .Method("ReadSByte", &R::ReadSByte)
        .Method("ReadShort", &R::ReadShort)
        .Method("ReadUShort", &R::ReadUShort)
        .Method("ReadInt", &R::ReadInt)
        .Method("ReadUInt", &R::ReadUInt)
        .Method("ReadLong", &R::ReadLong)
        .Method("ReadULong", &R::ReadULong)
        .Method("ReadFloat", &R::ReadFloat)
        .Method("ReadDouble", &R::ReadDouble)
        .Method("ReadString", &R::ReadString)
        .Method("ReadBytes", [](R& r) { return r.ReadBytes(); })
        .Method("ReadBytes", [](R& r, int32_t count) { return r.ReadBytes(count); })
        .Method("Close", &R::Close);
}

}  // namespace VIror
