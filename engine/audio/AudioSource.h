#pragma once
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace engine {

// Plays one clip (and any number of one-shots) on its object. There is no sound device: the source
// keeps the state a mixer would read (what plays, how loud, how far into the clip) and advances it
// with the frame's unscaled time, so game-time pauses do not stop the music. A clip that is set or
// playing counts as a user of its asset. Main thread only.
class AudioSource : public Behaviour {
public:
    struct OneShot {
        Ref<AudioClip> clip;
        float volume;    // the source's volume times the call's scale, at the call
        float position;  // seconds played
    };

    ~AudioSource() override;
    const char* GetTypeName() const override { return "AudioSource"; }

    AudioClip* GetClip() const { return m_clip.Get(); }
    // Stops what played: a new clip starts from its beginning.
    void SetClip(AudioClip* clip);
    float GetVolume() const { return m_volume; }
    void SetVolume(float volume);  // clamped to [0, 1]
    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    // 0 plays flat (2D), 1 fully positioned (3D); clamped to [0, 1].
    float GetSpatialBlend() const { return m_spatialBlend; }
    void SetSpatialBlend(float blend);
    // Seconds into the clip.
    float GetTime() const { return m_time; }
    void SetTime(float time);

    // Starts the clip from the beginning (restarts a playing one). Without a clip nothing plays.
    void Play();
    void Stop();
    // Holds the position; Play afterwards restarts, UnPause resumes.
    void Pause();
    void UnPause();
    // The clip is playing (not stopped, not paused); one-shots do not count.
    bool IsPlaying() const { return m_playing && !m_paused; }
    bool IsPaused() const { return m_paused; }

    // Plays clip once over whatever the source plays, at volumeScale times the source's volume.
    void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
    const std::vector<OneShot>& GetOneShots() const { return m_oneShots; }

    // Makes an object "One shot audio" at position with a fully positioned source that plays clip
    // once at volume and is destroyed when the clip ends. Answers the source (null without a clip).
    static AudioSource* PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume = 1.0f);

    void Update() override;
    void OnDestroy() override;

private:
    void Use(AudioClip* clip, int delta);
    Ref<AudioClip> m_clip;
    float m_volume = 1.0f;
    bool m_loop = false;
    float m_spatialBlend = 0.0f;
    float m_time = 0.0f;
    bool m_playing = false;
    bool m_paused = false;
    bool m_destroyWhenDone = false;
    std::vector<OneShot> m_oneShots;
};

}  // namespace engine
