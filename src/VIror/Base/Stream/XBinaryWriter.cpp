/*
 * Puts typed values onto a stream, with a count in front of variable-length data, and exposes the
 * writer to Lua. The bytes pass through Put, which appends directly to a plain MemoryStream and
 * otherwise goes through PutSlow. Close shuts off the direct route, so later writes reach the
 * check in PutSlow and throw.
 */
#include "VIror/Base/Stream/XBinaryWriter.h"

#include <limits>
#include <typeinfo>

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace VIror {

XBinaryWriter::XBinaryWriter(std::shared_ptr<Stream> output) : m_stream(std::move(output)) {
    if (!m_stream) return;
    const Stream& stream = *m_stream;
    // Only the exact type qualifies: a class derived from MemoryStream may override Write, and the
    // direct call in Put would bypass that override. The raw pointer stays valid because m_stream
    // keeps the object alive.
    if (typeid(stream) == typeid(MemoryStream)) m_memory = static_cast<MemoryStream*>(m_stream.get());
}

void XBinaryWriter::PutSlow(const uint8_t* data, size_t count) {
    // Checked before the stream, so a closed writer throws even when it has no stream.
    if (m_closed) throw engine::Error("XBinaryWriter: the writer is closed");
    if (m_stream) m_stream->Write(data, count);
}

void XBinaryWriter::WriteString(const std::string& v) {
    if (v.size() > std::numeric_limits<uint16_t>::max()) {
        throw engine::Error("XBinaryWriter.WriteString: text of " + std::to_string(v.size()) +
                            " UTF-8 bytes does not fit the 16-bit count (at most 65535)");
    }
    // In big-endian order the text "abc" becomes the bytes 00 03 61 62 63.
    WriteUShort(static_cast<uint16_t>(v.size()));
    Put(reinterpret_cast<const uint8_t*>(v.data()), v.size());
}

void XBinaryWriter::WriteBytes(const std::vector<uint8_t>& v) { WriteBytes(v.data(), v.size()); }

void XBinaryWriter::WriteBytes(const uint8_t* data, size_t count) {
    if (count > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        throw engine::Error("XBinaryWriter.WriteBytes: array of " + std::to_string(count) +
                            " bytes does not fit the 32-bit count");
    }
    WriteInt(static_cast<int32_t>(count));
    Put(data, count);
}

void XBinaryWriter::Close() {
    // Set first, so that writes are refused even if closing the stream throws.
    m_closed = true;
    if (m_stream) m_stream->Close();
}


ENGINE_REGISTER(XBinaryWriter) {
    using W = XBinaryWriter;
    engine::lua::Class<W>("VIror.XBinaryWriter")
        .Constructor<>()
        .Constructor<std::shared_ptr<Stream>>()
        .Property("LittleEndian", &W::GetLittleEndian, &W::SetLittleEndian)
        .Property("BaseStream", &W::GetStream)
        .Method("WriteBool", &W::WriteBool)
        .Method("WriteByte", &W::WriteByte)
        .Method("WriteSByte", &W::WriteSByte)
        .Method("WriteShort", &W::WriteShort)
        .Method("WriteUShort", &W::WriteUShort)
        .Method("WriteInt", &W::WriteInt)
        .Method("WriteUInt", &W::WriteUInt)
        .Method("WriteLong", &W::WriteLong)
        .Method("WriteUlong", &W::WriteUlong)
        .Method("WriteFloat", &W::WriteFloat)
        .Method("WriteDouble", &W::WriteDouble)
        .Method("WriteString", &W::WriteString)
        .Method("WriteBytes", [](W& w, const std::vector<uint8_t>& bytes) { w.WriteBytes(bytes); })
        .Method("Close", &W::Close);
}

}  // namespace VIror
