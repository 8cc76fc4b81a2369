#include "engine/compute/ComputeBuffer.h"

#include <cstring>
#include <limits>
#include <string>

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace engine {

ComputeBuffer::ComputeBuffer(int count, int stride) : m_count(count), m_stride(stride) {
    if (count <= 0 || stride <= 0)
        throw Error("ComputeBuffer: count and stride must be above 0 (got " + std::to_string(count) + ", " +
                    std::to_string(stride) + ")");
    const auto size = static_cast<unsigned long long>(count) * static_cast<unsigned long long>(stride);
    if (size > std::numeric_limits<std::size_t>::max() / 2) throw Error("ComputeBuffer: size overflows");
    m_bytes.assign(static_cast<std::size_t>(size), std::byte{0});
}

void ComputeBuffer::SetData(const void* data, std::size_t size) {
    if (size > m_bytes.size())
        throw Error("ComputeBuffer.SetData: " + std::to_string(size) + " bytes do not fit in " +
                    std::to_string(m_bytes.size()));
    if (size) std::memcpy(m_bytes.data(), data, size);
}

void ComputeBuffer::GetData(void* out, std::size_t size) const {
    if (size > m_bytes.size())
        throw Error("ComputeBuffer.GetData: " + std::to_string(size) + " bytes asked of " +
                    std::to_string(m_bytes.size()));
    if (size) std::memcpy(out, m_bytes.data(), size);
}

void ComputeBuffer::Release() {
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

ENGINE_REGISTER(ComputeBuffer) {
    lua::Class<ComputeBuffer>("engine.ComputeBuffer")
        .Property("count", &ComputeBuffer::GetCount)
        .Property("stride", &ComputeBuffer::GetStride)
        .Property("IsValid", &ComputeBuffer::IsValid)
        .Method("Release", &ComputeBuffer::Release);
}

}  // namespace engine
