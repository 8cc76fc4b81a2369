#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VIror {

// Conversions between text (std::string holding UTF-8) and UTF-8 or UTF-16 bytes. Decoding never
// fails: each invalid sequence becomes one replacement character U+FFFD.
class Utf {
public:
    static std::vector<uint8_t> StringToUtf8Bytes(const std::string& text);
    static std::string Utf8BytesToString(const std::vector<uint8_t>& bytes);
    static std::string Utf8BytesToString(const uint8_t* bytes, size_t count);
    // UTF-16 little-endian, no byte-order mark.
    static std::vector<uint8_t> StringToUtf16Bytes(const std::string& text);
    // An unpaired surrogate or an odd last byte becomes U+FFFD.
    static std::string Utf16BytesToString(const std::vector<uint8_t>& bytes);
};

}  // namespace VIror
