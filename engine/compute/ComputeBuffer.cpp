/*
 * Gives kernels one pointer and size to work on, whether the bytes are the buffer's own or the
 * caller's. Both constructors pass through SizeOf before the buffer can be used, and copies are
 * checked against the resulting size.
 */
#include "engine/compute/ComputeBuffer.h"

#include <cstring>
#include <limits>
#include <string>

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace engine {

std::size_t ComputeBuffer::SizeOf(int count, int stride) {
    if (count <= 0 || stride <= 0)
        throw Error("ComputeBuffer: count and stride must be above 0 (got " + std::to_string(count) + ", " +
                    std::to_string(stride) + ")");
    // Widened before multiplying: 65536 elements of 65536 bytes make 2^32, which int cannot hold.
    const auto size = static_cast<unsigned long long>(count) * static_cast<unsigned long long>(stride);
    if (size > std::numeric_limits<std::size_t>::max() / 2) throw Error("ComputeBuffer: size overflows");
    return static_cast<std::size_t>(size);
}

ComputeBuffer::ComputeBuffer(int count, int stride) : m_count(count), m_stride(stride) {
    m_bytes.assign(SizeOf(count, stride), std::byte{0});
    m_data = m_bytes.data();
    m_size = m_bytes.size();
}

// m_bytes stays empty here, so Release only forgets the pointer and leaves the caller's memory
// alone.
ComputeBuffer::ComputeBuffer(void* memory, int count, int stride)
    : m_count(count), m_stride(stride), m_data(static_cast<std::byte*>(memory)), m_size(SizeOf(count, stride)) {
    if (!memory) throw Error("ComputeBuffer: shared memory is null");
}

void ComputeBuffer::SetData(const void* data, std::size_t size) {
    if (size > m_size)
        throw Error("ComputeBuffer.SetData: " + std::to_string(size) + " bytes do not fit in " + std::to_string(m_size));
    // Size 0 passes even with null pointers, as after Release. Data already in place is not
    // copied, and memmove allows a source that overlaps the buffer.
    if (size && data != m_data) std::memmove(m_data, data, size);
}

void ComputeBuffer::GetData(void* out, std::size_t size) const {
    if (size > m_size)
        throw Error("ComputeBuffer.GetData: " + std::to_string(size) + " bytes asked of " + std::to_string(m_size));
    if (size && out != m_data) std::memmove(out, m_data, size);
}

void ComputeBuffer::Release() {
    m_bytes.clear();
    m_bytes.shrink_to_fit();
    // The null pointer is what IsValid tests; count and stride keep their old values.
    m_data = nullptr;
    m_size = 0;
}

ENGINE_REGISTER(ComputeBuffer) {
    lua::Class<ComputeBuffer>("engine.ComputeBuffer")
        .Property("count", &ComputeBuffer::GetCount)
        .Property("stride", &ComputeBuffer::GetStride)
        .Property("IsValid", &ComputeBuffer::IsValid)
        .Method("Release", &ComputeBuffer::Release);
}

}  // namespace engine
