#pragma once
// Plays a video clip or the file at a URL. There is no decoder: the player keeps what a renderer
// would read (source, prepared, playing, time) and advances with the frame's unscaled time. A URL
// names a local file (a plain path or "file://"); other schemes and missing files fail to prepare.
// Since nothing decodes the file, a URL source plays for urlLength seconds (set by the caller, 0 by
// default: the loop point comes in the first frame). Notifications run on the main thread, from the
// frame's Update of the player. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/audio/VideoClip.h"
#include "engine/base/Object.h"

namespace engine {

enum class VideoSource { VideoClip = 0, Url = 1 };

class VideoPlayer : public Behaviour {
public:
    using EventHandler = std::function<void(VideoPlayer& source)>;
    using ErrorHandler = std::function<void(VideoPlayer& source, const std::string& message)>;

    const char* GetTypeName() const override { return "VideoPlayer"; }

    VideoSource GetSource() const { return m_source; }
    void SetSource(VideoSource source);
    VideoClip* GetClip() const { return m_clip.Get(); }
    void SetClip(VideoClip* clip);  // also switches the source to VideoClip
    const std::string& GetUrl() const { return m_url; }
    void SetUrl(std::string url);   // also switches the source to Url
    double GetUrlLength() const { return m_urlLength; }
    void SetUrlLength(double seconds) { m_urlLength = seconds < 0 ? 0 : seconds; }
    bool IsLooping() const { return m_loop; }
    void SetLooping(bool loop) { m_loop = loop; }
    bool GetPlayOnAwake() const { return m_playOnAwake; }
    void SetPlayOnAwake(bool on) { m_playOnAwake = on; }

    // Preparation finishes in the next frame: prepareCompleted, or errorReceived when the source
    // cannot be opened.
    void Prepare();
    // Prepares first when needed, then plays from the current time.
    void Play();
    void Pause();
    // Stops and forgets the preparation; time goes back to 0.
    void Stop();
    bool IsPrepared() const { return m_prepared; }
    bool IsPlaying() const { return m_playing && m_prepared; }
    double GetTime() const { return m_time; }
    double GetLength() const;

    // Handlers run in the order added; the id removes one.
    int AddPrepareCompleted(EventHandler handler);
    int AddLoopPointReached(EventHandler handler);
    int AddErrorReceived(ErrorHandler handler);
    void RemoveHandler(int id);

    void Start() override;
    void Update() override;

private:
    void Unprepare();
    bool OpenSource(std::string& why) const;
    void RaisePrepared();
    void RaiseLoopPoint();
    void RaiseError(const std::string& message);

    VideoSource m_source = VideoSource::VideoClip;
    Ref<VideoClip> m_clip;
    std::string m_url;
    double m_urlLength = 0.0;
    bool m_loop = false;
    bool m_playOnAwake = false;
    bool m_preparing = false;
    bool m_prepared = false;
    bool m_playing = false;
    bool m_playWhenPrepared = false;
    double m_time = 0.0;
    int m_nextId = 1;
    std::vector<std::pair<int, EventHandler>> m_prepareCompleted, m_loopPointReached;
    std::vector<std::pair<int, ErrorHandler>> m_errorReceived;
};

}  // namespace engine
