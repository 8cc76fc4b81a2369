#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace VIror {

// The system's 32-bit checksum: polynomial 0x04C11DB7, most significant bit first, register
// starting at 0xFFFFFFFF, no reflection and no final inversion. "123456789" gives 0x0376E6E7 and no
// bytes give 0xFFFFFFFF. Stateless; any thread.
class Crc32 {
public:
    // Entry i is the register after shifting byte i into its top eight bits.
    static const std::array<uint32_t, 256> crcTable;

    static uint32_t GetCrc32(const std::vector<uint8_t>& bytes);
    static uint32_t GetCrc32(const uint8_t* bytes, size_t count);
    // 0 when the file does not exist (or is not a regular file); a file that exists but cannot be
    // read throws engine::Error.
    static uint32_t GetFileCrc32(const std::string& inFile);
};

}  // namespace VIror
