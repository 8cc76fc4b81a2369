#pragma once
// The voice of one home-city object: a background sound of its own (looping or not) and one-shot
// effects, loaded and cached through SoundManager and played through a fully 3D audio source on
// the object. A sound's key is its asset name followed by its clip name. A load that completes
// after another background sound was asked for, or after a stop, plays nothing. Main thread only.
#include <string>

#include "engine/audio/Fwd.h"
#include "engine/core/Behaviour.h"

namespace VIror {

class SceneObjectAudio : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "SceneObjectAudio"; }
    void Awake() override;

    float GetAudioVolume() const { return _audioVolume; }
    void SetAudioVolume(float volume);
    const std::string& GetBackSoundKey() const { return backSoundKey; }
    engine::AudioSource* GetAudioSource() const;

    void play3DEffect(const std::string& clipname, const std::string& assetName);
    void play2DEffect(const std::string& clipname, const std::string& assetName);
    void PlayBackSound(const std::string& clipname, const std::string& assetName, bool loop);
    void StopBackSound();

    std::string backSoundKey;

private:
    engine::Ref<engine::AudioSource> _audioMusic;
    float _audioVolume = 1;
};

}  // namespace VIror
