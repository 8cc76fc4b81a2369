/*
 * Reads the header chunks of a WAV file to learn a clip's format and length, without keeping
 * samples. The asset factory table leads to LoadAudioClip, which passes the bytes to FromWav; that
 * walks the chunks until it meets the data chunk and builds the clip from the sizes found.
 * Failures are thrown as Error. Lua sees the results as read-only properties.
 */
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <cstring>

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace engine {

// The object's name is the file name without its last extension: "sounds/ui/click.v2.wav" becomes
// "click.v2". The path is copied to the base, not moved, because the body still reads it.
AudioClip::AudioClip(std::string assetPath, int frequency, int channels, int samples)
    : Asset(AssetType::AudioClip, assetPath), m_frequency(frequency), m_channels(channels), m_samples(samples) {
    const size_t slash = assetPath.find_last_of('/');
    std::string name = slash == std::string::npos ? assetPath : assetPath.substr(slash + 1);
    const size_t dot = name.find_last_of('.');
    SetName(dot == std::string::npos ? name : name.substr(0, dot));
}

namespace {

// Little-endian read; the caller makes sure four bytes are there. The cast through unsigned char
// keeps a byte such as 0x80 from being sign-extended over the higher bits.
uint32_t U32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::FromWav(const std::string& path, const std::string& b) {
    const auto fail = [&](const char* why) -> Error { return Error("audio clip '" + path + "': " + why); };
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) throw fail("not a RIFF WAVE file");
    int channels = 0, frequency = 0, blockAlign = 0;
    bool haveFormat = false;
    size_t at = 12;
    // A chunk needs an eight-byte header; fewer bytes left at the end are ignored.
    while (at + 8 <= b.size()) {
        const std::string id = b.substr(at, 4);
        const uint32_t size = U32(b, at + 4);
        const size_t body = at + 8;
        // Written as a subtraction so that a huge size cannot overflow; the loop condition ensures
        // body is not past the end.
        if (size > b.size() - body) throw fail("a chunk runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16) throw fail("the format chunk is too short");
            const uint16_t format = U16(b, body);
            if (format != 1 && format != 3 && format != 0xFFFE) throw fail("only PCM and float samples are supported");
            channels = U16(b, body + 2);
            frequency = static_cast<int>(U32(b, body + 4));
            blockAlign = U16(b, body + 12);
            // A rate too large for int turns negative in the cast and is refused here; a zero
            // blockAlign would divide by zero below.
            if (channels == 0 || frequency <= 0 || blockAlign == 0) throw fail("the format chunk is invalid");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) throw fail("the data chunk comes before the format chunk");
            // blockAlign is the size of one frame over all channels: 176400 bytes at 4 bytes a
            // frame give 44100 samples, one second at 44100 Hz. Chunks after the data are not
            // read.
            return std::make_unique<AudioClip>(path, frequency, channels, static_cast<int>(size / static_cast<uint32_t>(blockAlign)));
        }
        // A chunk of 5 bytes moves on by 6.
        at = body + size + (size & 1u);  // chunks are padded to an even size
    }
    throw fail(haveFormat ? "no data chunk" : "no format chunk");
}

namespace {
std::unique_ptr<Asset> LoadAudioClip(const std::string& path, std::string bytes, AssetLoadContext&) {
    return AudioClip::FromWav(path, bytes);
}
// The comma expression performs the registration while static variables are initialised.
const bool g_registered = (RegisterAssetFactory(AssetType::AudioClip, &LoadAudioClip), true);
}  // namespace

ENGINE_REGISTER(AudioClip) {
    lua::Class<AudioClip>("engine.AudioClip").Base<Object>()
        .Property("length", &AudioClip::GetLength)
        .Property("frequency", &AudioClip::GetFrequency)
        .Property("channels", &AudioClip::GetChannels)
        .Property("samples", &AudioClip::GetSamples);
}

}  // namespace engine
