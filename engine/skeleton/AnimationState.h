#pragma once
// Plays animations of one skeleton data on numbered tracks: a current entry per track, entries
// queued after it, a linear mix from the previous entry over the entry's mix time, and callbacks
// when an entry starts, when a keyed event fires, when an entry completes a pass and when it ends
// (replaced or cleared). Callbacks run after the state's own bookkeeping, at the end of Update or
// of the call that caused them, so a callback may set or clear animations. Entries are pooled: a
// playing state allocates nothing per frame. Main thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Skeleton;

class TrackEntry {
public:
    const Animation& GetAnimation() const { return *m_animation; }
    const std::string& GetAnimationName() const { return m_animation->name; }
    int GetTrackIndex() const { return m_trackIndex; }
    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }
    // Seconds since the entry started (scaled by the state's and the entry's time scale).
    float GetTrackTime() const { return m_trackTime; }
    float GetTimeScale() const { return m_timeScale; }
    void SetTimeScale(float s) { m_timeScale = s; }
    float GetMixDuration() const { return m_mixDuration; }
    void SetMixDuration(float seconds) { m_mixDuration = seconds; }
    // Queued after this entry; null when none.
    TrackEntry* GetNext() const { return m_next; }
    // The entry this one mixes from while its mix runs; null otherwise.
    TrackEntry* GetMixingFrom() const { return m_mixingFrom; }
    // The animation time a given track time stands for.
    float AnimationTime(float trackTime) const;

private:
    friend class AnimationState;
    const Animation* m_animation = nullptr;
    int m_trackIndex = 0;
    bool m_loop = false;
    float m_delay = 0;      // for a queued entry: the previous entry's track time at which it starts
    float m_trackTime = 0;
    float m_lastApplied = -1;  // animation time of the last apply; -1 before the first
    float m_timeScale = 1;
    float m_mixDuration = 0, m_mixTime = 0;
    TrackEntry* m_mixingFrom = nullptr;
    TrackEntry* m_next = nullptr;
};

// A keyed event as it fires: its data and the values its key gives.
struct SkeletonEvent {
    const EventData* data = nullptr;
    int intValue = 0;
    float floatValue = 0;
    const std::string* stringValue = nullptr;
    float time = 0;
    const std::string& GetName() const { return data->name; }
};

// A list of callbacks with tokens; removing during a call is safe.
template <class... Args>
class SkeletonCallbacks {
public:
    int Add(std::function<void(Args...)> fn) {
        m_items.push_back({++m_nextToken, std::move(fn)});
        return m_nextToken;
    }
    void Remove(int token) {
        for (auto& item : m_items)
            if (item.token == token) item.fn = nullptr;
    }
    void Invoke(Args... args) {
        ++m_depth;
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].fn) m_items[i].fn(args...);
        if (--m_depth == 0) std::erase_if(m_items, [](const Item& item) { return !item.fn; });
    }
    bool Empty() const { return m_items.empty(); }

private:
    struct Item {
        int token;
        std::function<void(Args...)> fn;
    };
    std::vector<Item> m_items;
    int m_nextToken = 0;
    int m_depth = 0;
};

class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const SkeletonData> data);
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    const SkeletonData& GetData() const { return *m_data; }

    // Replaces the track's entries with the animation. Throws engine::Error
    // "Animation not found: <name>" when the data lacks it.
    TrackEntry& SetAnimation(int trackIndex, std::string_view animationName, bool loop);
    // Queues the animation after the track's last entry: it starts delay seconds after that entry
    // started, or with a delay of 0 or less at the end of that entry's current pass. On an empty
    // track it starts at once. Throws like SetAnimation.
    TrackEntry& AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay);
    // Ends the track's entries (their End callbacks run); the pose stays as it is.
    void ClearTrack(int trackIndex);
    void ClearTracks();
    // Null when the track plays nothing.
    TrackEntry* GetCurrent(int trackIndex) const;
    int GetTrackCount() const { return static_cast<int>(m_tracks.size()); }

    float GetTimeScale() const { return m_timeScale; }
    void SetTimeScale(float s) { m_timeScale = s; }
    // Mix time given to entries that replace another; 0 by default (no mix).
    float GetDefaultMix() const { return m_defaultMix; }
    void SetDefaultMix(float seconds) { m_defaultMix = seconds; }

    // Advances every track by dt seconds (times the time scale): queued entries start, events fire,
    // passes complete, mixes finish.
    void Update(float dt);
    // Poses the skeleton: each track in order, over the pose it finds (a mixing entry first, then
    // its successor by the mix fraction).
    void Apply(Skeleton& skeleton);

    SkeletonCallbacks<TrackEntry&> Start, Complete, End;
    SkeletonCallbacks<TrackEntry&, const SkeletonEvent&> Event;

private:
    enum class Kind : unsigned char { Start, Event, Complete, End };
    struct Queued {
        Kind kind;
        TrackEntry* entry;
        SkeletonEvent event;
    };
    std::shared_ptr<const SkeletonData> m_data;
    std::vector<TrackEntry*> m_tracks;
    std::vector<std::unique_ptr<TrackEntry>> m_pool;  // owns every entry
    std::vector<TrackEntry*> m_free;
    std::vector<TrackEntry*> m_ended;  // freed once the queue is drained
    std::vector<Queued> m_queue;
    bool m_draining = false;
    float m_timeScale = 1, m_defaultMix = 0;

    const Animation& Find(std::string_view animationName) const;
    TrackEntry* NewEntry(int trackIndex, const Animation& animation, bool loop);
    void EndEntry(TrackEntry* entry);
    void SetCurrent(int trackIndex, TrackEntry* entry);
    void FireUpTo(TrackEntry& entry, float from, float to);
    void Drain();
};

}  // namespace engine
