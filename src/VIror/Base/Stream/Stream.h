#pragma once
#include <cstddef>
#include <cstdint>

namespace VIror {

// A sequence of bytes that binary readers and writers work on. One thread at a time.
class Stream {
public:
    virtual ~Stream() = default;
    // Copies up to count bytes into dst and answers how many were copied; 0 at the end.
    virtual size_t Read(uint8_t* dst, size_t count) = 0;
    // Writes all count bytes or throws.
    virtual void Write(const uint8_t* src, size_t count) = 0;
    // After Close every Read and Write throws engine::Error. Closing twice is harmless.
    virtual void Close() = 0;
};

}  // namespace VIror
