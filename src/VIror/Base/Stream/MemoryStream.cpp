/*
 * Keeps the out-of-line half of an in-memory byte stream: closing, resizing, moving the position
 * and the script binding. Read and Write sit inline in the class and work on the same buffer,
 * position and closed flag.
 */
#include "VIror/Base/Stream/MemoryStream.h"

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace VIror {

MemoryStream::MemoryStream(std::vector<uint8_t> bytes) : m_buffer(std::move(bytes)) {}

void MemoryStream::ThrowClosed() { throw engine::Error("MemoryStream: the stream is closed"); }

void MemoryStream::Close() {
    m_closed = true;
    // Length and position drop to 0, so GetLength, GetPosition and Remaining answer 0 after
    // closing instead of throwing.
    m_buffer = {};
    m_position = 0;
}

void MemoryStream::SetLength(size_t length) {
    CheckOpen();
    m_buffer.resize(length);
}

// A position past the end is accepted: reads there copy nothing, and the next non-empty Write
// fills the gap with zero bytes.
void MemoryStream::SetPosition(size_t position) {
    CheckOpen();
    m_position = position;
}


ENGINE_REGISTER(MemoryStream) {
    engine::lua::Class<Stream>("VIror.Stream")
        .Method("Close", &Stream::Close);
    engine::lua::Class<MemoryStream>("VIror.MemoryStream").Base<Stream>()
        .Constructor<>()
        .Constructor<std::vector<uint8_t>>()
        .Property("Length", [](const MemoryStream* s) { return static_cast<int64_t>(s->GetLength()); },
                  [](MemoryStream* s, int64_t length) {
                      // Tested while still signed, since the cast to size_t would turn -1 into a
                      // huge length.
                      if (length < 0) throw engine::Error("MemoryStream.Length cannot be negative");
                      s->SetLength(static_cast<size_t>(length));
                  })
        .Property("Position", [](const MemoryStream* s) { return static_cast<int64_t>(s->GetPosition()); },
                  [](MemoryStream* s, int64_t position) {
                      if (position < 0) throw engine::Error("MemoryStream.Position cannot be negative");
                      s->SetPosition(static_cast<size_t>(position));
                  })
        .Method("ToArray", &MemoryStream::ToArray);
}

}  // namespace VIror
