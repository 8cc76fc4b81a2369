/*
 * Plays sounds for one scene object through the audio source that Awake adds, so playback needs
 * Awake to have run. Clips come from SoundManager through callbacks that may outlive the object,
 * so these hold a Ref to it and test it before use. backSoundKey ties the background calls
 * together: it names the wanted sound, rejects late loads and tells which clip to unload.
 */
#include "XGame/Scene_Home/SceneObjectAudio.h"

#include "VIror/Core/SoundManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

namespace VIror {

void SceneObjectAudio::Awake() {
    engine::AudioSource* source = GetGameObject()->AddComponent<engine::AudioSource>();
    source->SetSpatialBlend(1);
    _audioMusic = source;
}

engine::AudioSource* SceneObjectAudio::GetAudioSource() const { return _audioMusic.Get(); }

// The value is kept for clips that start later and also set on the source, so a sound already
// playing changes at once.
void SceneObjectAudio::SetAudioVolume(float volume) {
    _audioVolume = volume;
    if (engine::AudioSource* source = _audioMusic.Get()) source->SetVolume(volume);
}

// SoundManager plays this one at the object's transform; the component's own source and volume are
// not used.
void SceneObjectAudio::play3DEffect(const std::string& clipname, const std::string& assetName) {
    SoundManager::Instance()->Play3DEffect(clipname, assetName, GetTransform());
}

void SceneObjectAudio::play2DEffect(const std::string& clipname, const std::string& assetName) {
    engine::Ref<SceneObjectAudio> self(this);
    SoundManager::Instance()->Get(clipname, assetName, [self](engine::AudioClip* clip, const std::string&) {
        SceneObjectAudio* me = self.Get();
        engine::AudioSource* source = me ? me->_audioMusic.Get() : nullptr;
        if (clip && source) source->PlayOneShot(clip, me->_audioVolume);
    });
}

void SceneObjectAudio::PlayBackSound(const std::string& clipname, const std::string& assetName, bool loop) {
    if (!_audioMusic || assetName + clipname == backSoundKey) return;
    if (!backSoundKey.empty()) SoundManager::Instance()->UnLoadClip(backSoundKey);
    // Stored before the load is requested, because the callback compares against it. If "b"
    // replaces "a" while "a" is loading, the late "a" no longer matches and is dropped.
    backSoundKey = assetName + clipname;
    engine::Ref<SceneObjectAudio> self(this);
    SoundManager::Instance()->Get(clipname, assetName, [self, loop](engine::AudioClip* clip, const std::string& key) {
        SceneObjectAudio* me = self.Get();
        if (!me || !clip || key != me->backSoundKey) return;
        engine::AudioSource* source = me->_audioMusic.Get();
        if (!source) return;
        source->SetClip(clip);
        source->SetVolume(me->_audioVolume);
        source->SetLoop(loop);
        source->Play();
    });
}

void SceneObjectAudio::StopBackSound() {
    engine::AudioSource* source = _audioMusic.Get();
    if (!source) return;
    source->Stop();
    // The source lets go of the clip before SoundManager unloads it.
    source->SetClip(nullptr);
    if (!backSoundKey.empty()) {
        SoundManager::Instance()->UnLoadClip(backSoundKey);
        backSoundKey.clear();
    }
}

ENGINE_REGISTER(SceneObjectAudio) {
    using M = SceneObjectAudio;
    engine::lua::Class<M>("VIror.SceneObjectAudio")
        .Base<engine::Behaviour>()
        .Property("AudioVolume", &M::GetAudioVolume, &M::SetAudioVolume)
        .Field("backSoundKey", &M::backSoundKey)
        .Method("play3DEffect", &M::play3DEffect)
        .Method("play2DEffect", &M::play2DEffect)
        .Method("PlayBackSound", &M::PlayBackSound)
        .Method("StopBackSound", &M::StopBackSound);
}

}  // namespace VIror
