#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include "VIror/Base/SingletonMonoBehavior.h"
#include "VIror/Core/AssetManager/AssetObject.h"
#include "VIror/Core/AssetManager/AssetObjectRef.h"
#include "engine/audio/AudioSource.h"

namespace VIror {

// Background music, effects and the UI's default button sound. Clips load asynchronously through
// the asset cache and stay in a clip cache of their own (one claim each) until UnLoadClip, the end
// of the background track they belong to, or the manager's destruction. A clip is keyed by its
// asset name immediately followed by the bundle name (assetName + abName); callers that unload a
// clip build the key the same way. Load answers that arrive after the manager was destroyed are
// dropped. Main thread only.
class SoundManager : public SingletonMonoBehavior<SoundManager> {
public:
    // Receives the clip (null when it could not be loaded) and its key.
    using GetBack = std::function<void(engine::AudioClip* clip, const std::string& key)>;

    const char* GetTypeName() const override { return "SoundManager"; }

    float GetAudioVolumn() const { return _audioVolumn; }
    // Applies to the music source at once.
    void SetAudioVolumn(float volume);
    float GetEffectVolumn() const { return _effectVolumn; }
    // Applies to effects started afterwards.
    void SetEffectVolumn(float volume) { _effectVolumn = volume; }

    // Hands the clip to cb: inside this call when it is cached, else after its load.
    void Get(const std::string& abName, const std::string& assetName, GetBack cb);
    void PlayBackSound(const std::string& abName, const std::string& assetName, bool loop);
    void StopBackSound();
    void Play2DEffect(const std::string& abName, const std::string& assetName);
    // At target's world position when the clip arrives; target null means the main camera.
    void Play3DEffect(const std::string& abName, const std::string& assetName, engine::Transform* target);
    void SetButtonDefaultEffect(const std::string& abName, const std::string& assetName, float vol);
    void UnLoadClip(const std::string& key);

    engine::AudioSource* GetMusicSource() const { return _audioMusic.Get(); }
    engine::AudioSource* GetEffectSource() const { return _audioEffect.Get(); }
    const std::string& GetBackSoundKey() const { return backSoundKey; }
    bool HasClip(const std::string& key) const { return _assetMap.count(key) != 0; }

    void Awake() override;
    void OnDestroy() override;

    engine::Ref<engine::AudioSource> _audioMusic;
    engine::Ref<engine::AudioSource> _audioEffect;

private:
    float _audioVolumn = 0.08f;
    float _effectVolumn = 0.5f;
    std::unordered_map<std::string, AssetObjectRef> _assetMap;
    std::string backSoundKey;
};

}  // namespace VIror
