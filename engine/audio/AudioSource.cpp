/*
 * Keeps the playback state of one clip and a list of one-shots, and moves both forward in Update
 * by the unscaled frame time. Setters and playback calls only change flags and positions; reaching
 * the end, looping and removal of finished sounds happen in Update. SetClip and OnDestroy keep the
 * clip's user count in balance, which the sweep of unused assets relies on.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"

namespace engine {

AudioSource::~AudioSource() = default;

void AudioSource::Use(AudioClip* clip, int delta) {
    if (!clip) return;
    if (delta > 0) clip->AddUser();
    else clip->RemoveUser();
}

void AudioSource::SetClip(AudioClip* clip) {
    // Setting the same clip again leaves its playback and user count untouched.
    if (m_clip.Get() == clip) return;
    Use(m_clip.Get(), -1);
    m_clip = clip;
    Use(clip, +1);
    m_playing = m_paused = false;
    m_time = 0.0f;
}

void AudioSource::SetVolume(float volume) { m_volume = std::clamp(volume, 0.0f, 1.0f); }
void AudioSource::SetSpatialBlend(float blend) { m_spatialBlend = std::clamp(blend, 0.0f, 1.0f); }

void AudioSource::SetTime(float time) {
    // Without a clip the length is 0, so the time is forced to 0. With a 2.5 second clip, 3
    // becomes 2.5 and the next Update treats it as ended.
    const float length = m_clip ? m_clip->GetLength() : 0.0f;
    m_time = std::clamp(time, 0.0f, length);
}

void AudioSource::Play() {
    m_time = 0.0f;
    m_paused = false;
    m_playing = static_cast<bool>(m_clip);
}

void AudioSource::Stop() {
    m_playing = m_paused = false;
    m_time = 0.0f;
    m_oneShots.clear();
}

void AudioSource::Pause() {
    if (m_playing) m_paused = true;
}
void AudioSource::UnPause() { m_paused = false; }

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
    if (!clip) return;
    // The volume is fixed now: a source at 0.5 with a scale of 0.5 plays at 0.25, whatever
    // SetVolume does later. The product is clamped because the scale may exceed 1.
    m_oneShots.push_back({Ref<AudioClip>(clip), std::clamp(m_volume * volumeScale, 0.0f, 1.0f), 0.0f});
}

AudioSource* AudioSource::PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume) {
    if (!clip) return nullptr;
    GameObject* go = GameObject::Create("One shot audio");
    go->GetTransform()->SetPosition(position);
    auto* source = go->AddComponent<AudioSource>();
    // The clip has to be set before Play, since SetClip stops playback and Play without a clip
    // starts nothing.
    source->SetClip(clip);
    source->SetSpatialBlend(1.0f);
    source->SetVolume(volume);
    source->m_destroyWhenDone = true;
    source->Play();
    return source;
}

void AudioSource::Update() {
    const float dt = Time::GetUnscaledDeltaTime();
    if (m_playing && !m_paused) {
        AudioClip* clip = m_clip.Get();
        const float length = clip ? clip->GetLength() : 0.0f;
        m_time += dt;
        if (!clip || m_time >= length) {
            // The length test keeps an empty clip from reaching fmod with a zero divisor; such a
            // clip stops even when looping.
            if (clip && m_loop && length > 0.0f) {
                // Keeps the overshoot so the loop does not drift: 2.75 in a 2.5 second clip
                // continues at 0.25. A frame longer than the whole clip also wraps correctly.
                m_time = std::fmod(m_time, length);
            } else {
                m_playing = false;
                m_time = 0.0f;
                // The code below still uses this source's one-shot list, so the object has to
                // outlive this call.
                if (m_destroyWhenDone) Object::Destroy(GetGameObject());
            }
        }
    }
    // Outside the test above, so one-shots run on while the main clip is paused or stopped.
    for (auto& shot : m_oneShots) shot.position += dt;
    // A shot whose clip has gone is dropped before its length is asked for.
    std::erase_if(m_oneShots, [](const OneShot& s) { return !s.clip || s.position >= s.clip->GetLength(); });
}

void AudioSource::OnDestroy() {
    Use(m_clip.Get(), -1);
    // Cleared after giving up the use, so the same clip cannot be released a second time.
    m_clip.Reset();
    m_playing = false;
    m_oneShots.clear();
}

ENGINE_REGISTER(AudioSource) {
    using S = AudioSource;
    // The Lua form of PlayClipAtPoint returns nothing; scripts do not receive the created source.
    lua::Class<S>("engine.AudioSource").Base<Behaviour>()
        .Property("clip", &S::GetClip, &S::SetClip)
        .Property("volume", &S::GetVolume, &S::SetVolume)
        .Property("loop", &S::GetLoop, &S::SetLoop)
        .Property("spatialBlend", &S::GetSpatialBlend, &S::SetSpatialBlend)
        .Property("time", &S::GetTime, &S::SetTime)
        .Property("isPlaying", &S::IsPlaying)
        .Method("Play", &S::Play)
        .Method("Stop", &S::Stop)
        .Method("Pause", &S::Pause)
        .Method("UnPause", &S::UnPause)
        .Method("PlayOneShot", &S::PlayOneShot, lua::Defaults(1.0f))
        .Static("PlayClipAtPoint", [](AudioClip* clip, const Vector3& p, float v) { S::PlayClipAtPoint(clip, p, v); },
                lua::Defaults(1.0f));
}

}  // namespace engine
