/*
 * Runs playback as a set of flags and a clock. Prepare and Play only record what is wanted; a
 * later Update checks the source and raises the prepared or error handlers, and the Updates after
 * that add unscaled time until the length is reached. Stop and each real change of source pass
 * through Unprepare, which clears the flags and rewinds, so a preparation made for one source
 * never counts for another.
 */
#include "engine/audio/VideoPlayer.h"

#include <filesystem>

#include "engine/core/Time.h"
#include "engine/lua/Register.h"

namespace engine {

void VideoPlayer::Unprepare() {
    m_preparing = m_prepared = m_playing = m_playWhenPrepared = false;
    m_time = 0.0;
}

void VideoPlayer::SetSource(VideoSource source) {
    // Choosing the current source again keeps playback going, while SetClip and SetUrl reset the
    // player even when given the same value.
    if (m_source == source) return;
    m_source = source;
    Unprepare();
}
void VideoPlayer::SetClip(VideoClip* clip) {
    m_clip = clip;
    m_source = VideoSource::VideoClip;
    Unprepare();
}
void VideoPlayer::SetUrl(std::string url) {
    m_url = std::move(url);
    m_source = VideoSource::Url;
    Unprepare();
}

// A destroyed clip reads as null through its weak handle, so its length drops to 0 and a running
// player ends at its next Update.
double VideoPlayer::GetLength() const {
    if (m_source == VideoSource::Url) return m_urlLength;
    VideoClip* clip = m_clip.Get();
    return clip ? clip->GetLength() : 0.0;
}

// Only checks that the source can be used and keeps nothing open; why is written just when the
// answer is false.
bool VideoPlayer::OpenSource(std::string& why) const {
    if (m_source == VideoSource::VideoClip) {
        if (!m_clip) why = "no video clip";
        return static_cast<bool>(m_clip);
    }
    std::string path = m_url;
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    else if (path.find("://") != std::string::npos) {
        why = "cannot open '" + m_url + "': only local files can be played";
        return false;
    }
    std::error_code ec;
    // The error_code overload makes a failed file query answer false instead of throwing out of
    // Update.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        why = "cannot open '" + m_url + "'";
        return false;
    }
    return true;
}

void VideoPlayer::Prepare() {
    if (m_prepared || m_preparing) return;
    m_preparing = true;
}

void VideoPlayer::Play() {
    // IsPlaying also needs m_prepared, so it stays false until Update has accepted the source.
    m_playing = true;
    if (!m_prepared) {
        m_playWhenPrepared = true;
        Prepare();
    }
}

void VideoPlayer::Pause() { m_playing = false; }
void VideoPlayer::Stop() { Unprepare(); }

void VideoPlayer::Start() {
    if (m_playOnAwake) Play();
}

void VideoPlayer::Update() {
    if (m_preparing) {
        // Cleared before any handler runs, so a handler that calls Prepare or Play after an error
        // queues a new attempt for the next Update.
        m_preparing = false;
        std::string why;
        if (!OpenSource(why)) {
            m_playing = m_playWhenPrepared = false;
            RaiseError(why);
            return;
        }
        // Set before the handlers run: they see a prepared player, and a Play from one of them
        // starts it without a second preparation.
        m_prepared = true;
        RaisePrepared();
        if (!m_prepared) return;  // a handler stopped or changed the player
        if (m_playWhenPrepared) m_playing = true;
        m_playWhenPrepared = false;
        return;  // playback time starts with the next frame
    }
    if (!IsPlaying()) return;
    m_time += Time::GetUnscaledDeltaTime();
    const double length = GetLength();
    if (m_time >= length) {
        // A long frame can pass the end several times: with length 2 and time 5.5 the loop leaves
        // 1.5. A length of 0 must take the other branch, as subtracting it would never end.
        if (m_loop && length > 0.0) {
            while (m_time >= length) m_time -= length;
        } else {
            m_time = length;
            m_playing = false;
        }
        // Raised once per Update however many lengths were passed, and also when a player that
        // does not loop reaches its end.
        RaiseLoopPoint();
    }
}

// The three Add methods draw ids from one counter, so an id names one handler across all lists and
// RemoveHandler can search each list without knowing the kind.
int VideoPlayer::AddPrepareCompleted(EventHandler handler) {
    m_prepareCompleted.emplace_back(m_nextId, std::move(handler));
    return m_nextId++;
}
int VideoPlayer::AddLoopPointReached(EventHandler handler) {
    m_loopPointReached.emplace_back(m_nextId, std::move(handler));
    return m_nextId++;
}
int VideoPlayer::AddErrorReceived(ErrorHandler handler) {
    m_errorReceived.emplace_back(m_nextId, std::move(handler));
    return m_nextId++;
}
void VideoPlayer::RemoveHandler(int id) {
    std::erase_if(m_prepareCompleted, [id](auto& h) { return h.first == id; });
    std::erase_if(m_loopPointReached, [id](auto& h) { return h.first == id; });
    std::erase_if(m_errorReceived, [id](auto& h) { return h.first == id; });
}

// Handlers may add or remove handlers, or destroy the player: walk a copy, and stop once the
// player is gone.
void VideoPlayer::RaisePrepared() {
    Ref<VideoPlayer> self(this);
    // Because of the copy, a handler added during the walk waits for the next raise, and one
    // removed during it still gets this call.
    for (auto handlers = m_prepareCompleted; auto& h : handlers) {
        if (!self) return;
        h.second(*this);
    }
}
void VideoPlayer::RaiseLoopPoint() {
    Ref<VideoPlayer> self(this);
    for (auto handlers = m_loopPointReached; auto& h : handlers) {
        if (!self) return;
        h.second(*this);
    }
}
void VideoPlayer::RaiseError(const std::string& message) {
    Ref<VideoPlayer> self(this);
    for (auto handlers = m_errorReceived; auto& h : handlers) {
        if (!self) return;
        h.second(*this, message);
    }
}

ENGINE_REGISTER(VideoPlayer) {
    using V = VideoPlayer;
    lua::Enum<VideoSource>("engine.VideoSource").Value("VideoClip", VideoSource::VideoClip).Value("Url", VideoSource::Url);
    lua::Class<V>("engine.VideoPlayer").Base<Behaviour>()
        .Property("source", &V::GetSource, &V::SetSource)
        .Property("clip", &V::GetClip, &V::SetClip)
        .Property("url", [](const V* v) { return v->GetUrl(); }, [](V* v, const std::string& url) { v->SetUrl(url); })
        .Property("urlLength", &V::GetUrlLength, &V::SetUrlLength)
        .Property("isLooping", &V::IsLooping, &V::SetLooping)
        .Property("playOnAwake", &V::GetPlayOnAwake, &V::SetPlayOnAwake)
        .Property("isPrepared", &V::IsPrepared)
        .Property("isPlaying", &V::IsPlaying)
        .Property("time", &V::GetTime)
        .Property("length", &V::GetLength)
        .Method("Prepare", &V::Prepare)
        .Method("Play", &V::Play)
        .Method("Pause", &V::Pause)
        .Method("Stop", &V::Stop);
}

}  // namespace engine
