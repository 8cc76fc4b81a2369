/*
 * Reads typed values and counted data from a stream, with a short cut for memory. The inline Take
 * copies straight from a MemoryStream that has enough bytes; other cases go to TakeSlow, which
 * loops over the stream's Read and raises the errors. ReadString and ReadBytes build on the same
 * path but look at the remaining length first where they can.
 */
#include "VIror/Base/Stream/XBinaryReader.h"

#include <algorithm>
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
    const Stream& stream = *m_stream;
    // An exact type match, not a dynamic_cast: Take calls MemoryStream::Read without virtual
    // dispatch, which would bypass an override in a derived class.
    if (typeid(stream) == typeid(MemoryStream)) m_memory = static_cast<MemoryStream*>(m_stream.get());
}

XBinaryReader::XBinaryReader(std::vector<uint8_t> bytes)
    : m_stream(std::make_shared<MemoryStream>(std::move(bytes))) {
    m_memory = static_cast<MemoryStream*>(m_stream.get());
}

void XBinaryReader::CheckOpen() const {
    if (m_closed) throw engine::Error("XBinaryReader: the reader is closed");
}

// A stream may answer fewer bytes than asked, so this repeats until all have arrived. Bytes read
// before the end is met stay consumed when it throws.
void XBinaryReader::TakeSlow(uint8_t* dst, size_t count) {
    CheckOpen();
    while (count > 0) {
        const size_t n = m_stream->Read(dst, count);
        if (n == 0) throw EndOfStreamError();
        dst += n;
        count -= n;
    }
}

std::string XBinaryReader::ReadString() {
    // The prefix counts UTF-8 bytes, not characters, so a string takes at most 65535 bytes. It
    // follows the reader's byte order.
    const uint16_t count = ReadUShort();
    if (m_memory && m_memory->Remaining() >= count) {  // decoded in place, no copy of the bytes first
        const size_t at = m_memory->GetPosition();
        std::string text = Utf::Utf8BytesToString(m_memory->Data() + at, count);
        m_memory->SetPosition(at + count);
        return text;
    }
    // Serves other streams, and also a memory stream that is too short, where ReadBytes throws
    // EndOfStreamError.
    return Utf::Utf8BytesToString(ReadBytes(count));
}

// The int32 prefix is consumed even when the count then turns out to be negative or too large.
std::vector<uint8_t> XBinaryReader::ReadBytes() { return ReadBytes(ReadInt()); }

std::vector<uint8_t> XBinaryReader::ReadBytes(int32_t count) {
    CheckOpen();
    if (count < 0) throw engine::Error("XBinaryReader.ReadBytes: negative count " + std::to_string(count));
    const auto total = static_cast<size_t>(count);
    std::vector<uint8_t> out;
    // A memory stream tells how much it holds, so a short read fails before anything is allocated.
    if (auto* memory = m_memory ? m_memory : dynamic_cast<MemoryStream*>(m_stream.get())) {
        // Throws with the position unmoved, unlike the chunked loop below, which consumes what did
        // arrive.
        if (memory->Remaining() < total) throw EndOfStreamError();
        out.resize(total);
        Take(out.data(), total);
        return out;
    }
    while (out.size() < total) {
        const size_t done = out.size();
        // Grows only after the previous chunk was filled: 150000 bytes arrive as 65536, 65536 and
        // 18928.
        out.resize(done + std::min(ReadChunk, total - done));
        Take(out.data() + done, out.size() - done);
    }
    return out;
}

// The stream is shared, so other holders of it find it closed as well.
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
