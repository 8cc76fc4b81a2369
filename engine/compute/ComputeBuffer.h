#pragma once
// A structured buffer of a compute shader: count elements of stride bytes, zeroed at creation.
// Kernels read and write it in place; SetData uploads and GetData reads back, both synchronous
// copies (a dispatch has finished when it returns). A buffer may instead view memory its creator
// owns (the constructor with memory): the kernels then work on that memory itself, as compute units that share the
// CPU's memory do, and no upload or read-back is needed. Main thread, except for the kernels of a
// running dispatch.
#include <cstddef>
#include <span>
#include <vector>

namespace engine {

class ComputeBuffer {
public:
    // Throws engine::Error when count or stride is not above 0, or the size overflows.
    ComputeBuffer(int count, int stride);
    // A buffer over count * stride bytes at memory, which the caller keeps alive and in place
    // while the buffer is bound. Throws engine::Error as above, or for null memory.
    ComputeBuffer(void* memory, int count, int stride);
    ComputeBuffer(const ComputeBuffer&) = delete;
    ComputeBuffer& operator=(const ComputeBuffer&) = delete;

    int GetCount() const { return m_count; }
    int GetStride() const { return m_stride; }
    std::size_t GetByteSize() const { return m_size; }
    // False once released.
    bool IsValid() const { return m_data != nullptr; }

    // Copies bytes to the start of the buffer; throws engine::Error when they do not fit.
    void SetData(const void* data, std::size_t size);
    template <class T>
    void SetData(std::span<const T> data) {
        SetData(data.data(), data.size_bytes());
    }
    // Copies the first size bytes of the buffer out; throws engine::Error past its end.
    void GetData(void* out, std::size_t size) const;
    template <class T>
    void GetData(std::span<T> out) const {
        GetData(out.data(), out.size_bytes());
    }
    // Frees the memory; a released buffer holds nothing and cannot be bound.
    void Release();

    std::byte* Data() { return m_data; }
    const std::byte* Data() const { return m_data; }

private:
    int m_count;
    int m_stride;
    std::vector<std::byte> m_bytes;  // empty for a shared buffer
    std::byte* m_data = nullptr;
    std::size_t m_size = 0;

    static std::size_t SizeOf(int count, int stride);
};

}  // namespace engine
