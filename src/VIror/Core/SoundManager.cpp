/*
 * Plays music and effects by asking Get for a clip and acting in its callback. Get answers from
 * _assetMap or starts an asset load whose answer fills that map, so a callback may run before Get
 * returns or much later. Callbacks therefore hold engine::Ref handles instead of raw pointers and
 * check them again when they run. backSoundKey names the wanted music track and decides whether an
 * arriving music clip is still played.
 */
#include "VIror/Core/SoundManager.h"

#include "VIror/Core/AssetManager/AssetManager.h"
#include "engine/core/Debug.h"
#include "engine/lua/Register.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIConfig.h"

namespace VIror {

// Sources that are already set are kept, but both volumes go back to their defaults.
void SoundManager::Awake() {
    if (!_audioMusic) _audioMusic = GetGameObject()->AddComponent<engine::AudioSource>();
    if (!_audioEffect) _audioEffect = GetGameObject()->AddComponent<engine::AudioSource>();
    _audioVolumn = 0.08f;
    _effectVolumn = 0.5f;
}

void SoundManager::SetAudioVolumn(float volume) {
    _audioVolumn = volume;
    if (auto* music = _audioMusic.Get()) music->SetVolume(volume);
}

void SoundManager::Get(const std::string& abName, const std::string& assetName, GetBack cb) {
    // Asset "click" in bundle "ui" gives "clickui", which is both the cache key and the name the
    // asset is loaded by.
    const std::string key = assetName + abName;
    if (auto it = _assetMap.find(key); it != _assetMap.end()) {
        AssetObject* handle = it->second.Get();
        // A cached entry whose handle yields nothing answers with a null clip; no new load is
        // started for it.
        if (cb) cb(handle ? handle->assetAs<engine::AudioClip>() : nullptr, key);
        return;
    }
    engine::Ref<SoundManager> self(this);
    AssetManager::Instance()->LoadAssetAsync(
        key,
        [self, cb = std::move(cb)](const std::string& loadedKey, AssetObject* handle, const std::any&) {
            SoundManager* manager = self.Get();
            if (!manager) return;  // the manager is gone: nothing to cache, nobody to tell
            engine::AudioClip* clip = nullptr;
            if (handle) {
                clip = handle->assetAs<engine::AudioClip>();
                // Two calls for the same key before the first answer start two loads. Only the
                // first answer retains the handle and enters it, so the single Release in
                // UnLoadClip balances the claim.
                if (!manager->_assetMap.count(loadedKey)) {
                    handle->Retain();
                    manager->_assetMap.emplace(loadedKey, AssetObjectRef(handle));
                }
            } else {
                engine::Debug::Log("PlayBackSound fail:" + loadedKey);
            }
            // Runs after a failed load too, with a null clip, so callbacks have to test it.
            if (cb) cb(clip, loadedKey);
        },
        {}, engine::AssetType::AudioClip);
}

// An empty abName returns before StopBackSound and leaves the current track playing. Asking for
// the current track again unloads its clip and starts it afresh.
void SoundManager::PlayBackSound(const std::string& abName, const std::string& assetName, bool loop) {
    if (abName.empty()) return;
    StopBackSound();
    // Set before Get, since a cached clip runs the callback inside that call and the callback
    // compares against this key.
    backSoundKey = assetName + abName;
    engine::Ref<SoundManager> self(this);
    Get(abName, assetName, [self, loop](engine::AudioClip* clip, const std::string& key) {
        SoundManager* manager = self.Get();
        // If track B is requested while A is still loading, backSoundKey is already B's when A
        // arrives, so A is not played.
        if (!manager || !clip || key != manager->backSoundKey) return;
        engine::AudioSource* music = manager->_audioMusic.Get();
        if (!music) return;
        music->SetClip(clip);
        music->SetLoop(loop);
        music->SetVolume(manager->_audioVolumn);
        music->Play();
    });
}

void SoundManager::StopBackSound() {
    if (backSoundKey.empty()) return;
    UnLoadClip(backSoundKey);
    // Also cancels a track that is still loading: its key is not empty, so the check in
    // PlayBackSound fails when the clip arrives.
    backSoundKey.clear();
    if (auto* music = _audioMusic.Get()) music->Stop();
}

void SoundManager::Play2DEffect(const std::string& abName, const std::string& assetName) {
    engine::Ref<SoundManager> self(this);
    Get(abName, assetName, [self](engine::AudioClip* clip, const std::string&) {
        SoundManager* manager = self.Get();
        if (!manager || !clip) return;
        if (auto* effect = manager->_audioEffect.Get()) {
            effect->SetVolume(manager->_effectVolumn);
            effect->PlayOneShot(clip);
        }
    });
}

void SoundManager::Play3DEffect(const std::string& abName, const std::string& assetName, engine::Transform* target) {
    if (!target) {
        // Without a target or a main camera there is no position to play at, so nothing is loaded
        // either.
        engine::Camera* camera = engine::Camera::GetMain();
        if (!camera) return;
        target = camera->GetTransform();
    }
    engine::Ref<SoundManager> self(this);
    // The target may be destroyed while the clip loads; the sound is then dropped.
    engine::Ref<engine::Transform> where(target);
    Get(abName, assetName, [self, where](engine::AudioClip* clip, const std::string&) {
        SoundManager* manager = self.Get();
        engine::Transform* at = where.Get();
        if (!manager || !clip || !at) return;
        engine::AudioSource::PlayClipAtPoint(clip, at->GetPosition(), manager->_effectVolumn);
    });
}

// Volume and clip are set together once the clip is there, so a failed load leaves the previous
// button sound and its volume in place.
void SoundManager::SetButtonDefaultEffect(const std::string& abName, const std::string& assetName, float vol) {
    engine::Ref<SoundManager> self(this);
    Get(abName, assetName, [self, vol](engine::AudioClip* clip, const std::string&) {
        if (!self || !clip) return;
        engine::ui::UIConfig::SetButtonSoundVolumeScale(vol);
        engine::ui::UIConfig::SetButtonSound(clip);
    });
}

void SoundManager::UnLoadClip(const std::string& key) {
    auto it = _assetMap.find(key);
    if (it == _assetMap.end()) return;
    // The handle is copied out first because erasing the entry invalidates the iterator; the claim
    // is given back once the cache no longer lists the clip.
    AssetObjectRef handle = it->second;
    _assetMap.erase(it);
    handle.Release();
}

void SoundManager::OnDestroy() {
    // Moved to a local so the cache is already empty while the claims are released.
    auto cached = std::move(_assetMap);
    _assetMap.clear();
    for (auto& [key, handle] : cached) handle.Release();
}

// Both audio sources are exposed with a getter only, so scripts can adjust them but not replace
// them through these properties.
ENGINE_REGISTER(SoundManager) {
    using S = SoundManager;
    engine::lua::Class<S>("VIror.SoundManager").Base<engine::Behaviour>()
        .StaticProperty("Instance", [] { return S::Instance(); })
        .Property("AudioVolumn", &S::GetAudioVolumn, &S::SetAudioVolumn)
        .Property("EffectVolumn", &S::GetEffectVolumn, &S::SetEffectVolumn)
        .Property("musicSource", &S::GetMusicSource)
        .Property("effectSource", &S::GetEffectSource)
        .Method("Get", &S::Get)
        .Method("PlayBackSound", &S::PlayBackSound)
        .Method("StopBackSound", &S::StopBackSound)
        .Method("Play2DEffect", &S::Play2DEffect)
        .Method("Play3DEffect", &S::Play3DEffect)
        .Method("SetButtonDefaultEffect", &S::SetButtonDefaultEffect)
        .Method("UnLoadClip", &S::UnLoadClip);
}

}  // namespace VIror
