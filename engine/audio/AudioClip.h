#pragma once
#include <string>

#include "engine/assets/Asset.h"

namespace engine {

// A sound loaded from a PCM WAV file: its format and length. The headless player needs no sample
// data, so none is kept. Owned by its bundle like every asset.
class AudioClip : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::AudioClip;

    AudioClip(std::string assetPath, int frequency, int channels, int samples);
    const char* GetTypeName() const override { return "AudioClip"; }

    int GetFrequency() const { return m_frequency; }
    int GetChannels() const { return m_channels; }
    // Sample frames per channel.
    int GetSamples() const { return m_samples; }
    // Seconds.
    float GetLength() const { return m_frequency > 0 ? static_cast<float>(m_samples) / static_cast<float>(m_frequency) : 0.0f; }

    // Reads a RIFF/WAVE file (PCM or IEEE float); throws engine::Error naming path for anything else.
    static std::unique_ptr<AudioClip> FromWav(const std::string& assetPath, const std::string& bytes);

private:
    int m_frequency;
    int m_channels;
    int m_samples;
};

}  // namespace engine
