/*
 * Builds a 44-byte header and zeroed samples in one string, putting numbers out low byte first
 * whatever the host's byte order.
 */
#pragma once
// Bytes of a PCM WAV file of silence: 16-bit samples, channels interleaved.
#include <cstdint>
#include <string>

namespace testing_support {

inline std::string MakeWav(int frequency, int channels, int frames) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    // Two bytes per sample: 2 channels and 100 frames give block 4 and data 400.
    const uint32_t block = static_cast<uint32_t>(channels) * 2u;
    const uint32_t data = block * static_cast<uint32_t>(frames);
    std::string s = "RIFF";
    // The RIFF size leaves out its own eight leading bytes, so 400 bytes of data give 436.
    u32(s, 36 + data);
    s += "WAVEfmt ";
    u32(s, 16);
    u16(s, 1);
    u16(s, static_cast<uint16_t>(channels));
    u32(s, static_cast<uint32_t>(frequency));
    u32(s, static_cast<uint32_t>(frequency) * block);
    u16(s, static_cast<uint16_t>(block));
    u16(s, 16);
    s += "data";
    u32(s, data);
    s.append(data, '\0');
    return s;
}

}  // namespace testing_support
