/*
 * Computes a table-driven 32-bit checksum over bytes in memory or a file read in pieces; both
 * paths start from the same register value and share Update, so equal content gives equal results.
 */
#include "VIror/Base/Crc32.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace VIror {
namespace {

constexpr uint32_t Polynomial = 0x04C11DB7u;
constexpr uint32_t Initial = 0xFFFFFFFFu;

constexpr std::array<uint32_t, 256> MakeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        // Entry 1 starts as 0x01000000, reaches 0x80000000 after seven shifts, and the eighth
        // drops that bit and leaves the polynomial 0x04C11DB7.
        uint32_t reg = i << 24;
        for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x80000000u) ? (reg << 1) ^ Polynomial : reg << 1;
        table[i] = reg;
    }
    return table;
}

uint32_t Update(uint32_t reg, const uint8_t* bytes, size_t count) {
    // The index stays within 0 to 255: the top byte 0xFF and the input 0x31 select entry 0xCE.
    for (size_t i = 0; i < count; ++i) reg = Crc32::crcTable[(reg >> 24) ^ bytes[i]] ^ (reg << 8);
    return reg;
}

}  // namespace

const std::array<uint32_t, 256> Crc32::crcTable = MakeTable();

uint32_t Crc32::GetCrc32(const std::vector<uint8_t>& bytes) { return GetCrc32(bytes.data(), bytes.size()); }

uint32_t Crc32::GetCrc32(const uint8_t* bytes, size_t count) { return Update(Initial, bytes, count); }

uint32_t Crc32::GetFileCrc32(const std::string& inFile) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(inFile, ec)) return 0;
    std::ifstream in(inFile, std::ios::binary);
    if (!in) throw engine::Error("Crc32: cannot open '" + inFile + "': " + std::strerror(errno));
    // Read in pieces: the checksum of a large file needs no copy of the whole file in memory.
    uint32_t reg = Initial;
    char buffer[64 * 1024];
    while (in) {
        in.read(buffer, sizeof buffer);
        reg = Update(reg, reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(in.gcount()));
    }
    // Reaching the end of the file sets eof and fail but not bad, so a normal end does not throw.
    if (in.bad()) throw engine::Error("Crc32: cannot read '" + inFile + "'");
    return reg;
}


ENGINE_REGISTER(Crc32) {
    engine::lua::Class<Crc32>("VIror.Crc32")
        .Static("GetCrc32", [](const std::vector<uint8_t>& bytes) { return Crc32::GetCrc32(bytes); })
        .Static("GetFileCrc32", &Crc32::GetFileCrc32);
}

}  // namespace VIror
