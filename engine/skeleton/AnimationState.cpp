/*
 * Moves track entries through their life: queued, current, mixed out, ended, reused. Update
 * advances track times and records starts, events, completions and ends in m_queue; Drain then
 * runs the callbacks in that order and only afterwards returns ended entries to the free list.
 * Apply is separate: it poses a skeleton from the times Update left and fires nothing. An entry
 * pointer is therefore good until the drain that delivers its End is over, after which the entry
 * may play something else.
 */
#include "engine/skeleton/AnimationState.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Error.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {

namespace {
// Passes one update may complete at most; a far larger step (a tiny looping animation after a long
// stall) skips the rest instead of firing thousands of callbacks.
constexpr int kMaxPassesPerUpdate = 64;
}  // namespace

// With a duration of 2, track time 5 gives 1 when looping and 2 (held at the end) when not; a
// looping -0.5 wraps to 1.5. A duration of 0 returns early, since fmod by zero is NaN.
float TrackEntry::AnimationTime(float trackTime) const {
    const float dur = m_animation->duration;
    if (dur <= 0) return 0;
    if (!m_loop) return std::min(trackTime, dur);
    const float t = std::fmod(trackTime, dur);
    return t < 0 ? t + dur : t;
}

AnimationState::AnimationState(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {}
AnimationState::~AnimationState() = default;

const Animation& AnimationState::Find(std::string_view animationName) const {
    const Animation* a = m_data->FindAnimation(animationName);
    if (!a) throw Error("Animation not found: " + std::string(animationName));
    return *a;
}

// A reused entry is reset whole, so no old time, link or mix leaks into the new animation. The
// pool holds pointers, so growing it does not move entries in use.
TrackEntry* AnimationState::NewEntry(int trackIndex, const Animation& animation, bool loop) {
    TrackEntry* e;
    if (!m_free.empty()) {
        e = m_free.back();
        m_free.pop_back();
        *e = TrackEntry();
    } else {
        m_pool.push_back(std::make_unique<TrackEntry>());
        e = m_pool.back().get();
    }
    e->m_animation = &animation;
    e->m_trackIndex = trackIndex;
    e->m_loop = loop;
    return e;
}

// Ends an entry and whatever it was mixing from, the older one first. Nothing is freed here: the
// queued End still points at the entry, so it waits in m_ended for Drain. A caller that wants to
// keep the entries queued behind it must unlink them beforehand.
void AnimationState::EndEntry(TrackEntry* entry) {
    // Entries queued behind it never started: they go back without callbacks.
    for (TrackEntry* n = entry->m_next; n;) {
        TrackEntry* after = n->m_next;
        m_ended.push_back(n);
        n = after;
    }
    entry->m_next = nullptr;
    if (entry->m_mixingFrom) EndEntry(entry->m_mixingFrom);
    entry->m_mixingFrom = nullptr;
    m_queue.push_back({Kind::End, entry, {}});
    m_ended.push_back(entry);
}

// Makes the entry current on its track. Its mix duration must be set before this call, as it
// decides whether the old entry plays on beneath or ends now.
void AnimationState::SetCurrent(int trackIndex, TrackEntry* entry) {
    if (static_cast<size_t>(trackIndex) >= m_tracks.size()) m_tracks.resize(static_cast<size_t>(trackIndex) + 1, nullptr);
    TrackEntry*& slot = m_tracks[static_cast<size_t>(trackIndex)];
    if (TrackEntry* old = slot) {
        if (entry->m_mixDuration > 0) {
            // The old entry keeps playing under the new one until the mix is done; anything it was
            // mixing from ends now.
            if (old->m_mixingFrom) EndEntry(old->m_mixingFrom);
            old->m_mixingFrom = nullptr;
            // The walk stops at the new entry, which may itself come from this queue; it and those
            // behind it stay alive.
            for (TrackEntry* n = old->m_next; n && n != entry;) {
                TrackEntry* after = n->m_next;
                m_ended.push_back(n);
                n = after;
            }
            // Without this cut, ending the old entry after the mix would recycle the entry that is
            // now current, along with its queue.
            old->m_next = nullptr;
            entry->m_mixingFrom = old;
        } else {
            // Unlinked for the same reason, as EndEntry recycles everything still queued behind
            // the old entry.
            if (old->m_next == entry) old->m_next = nullptr;
            EndEntry(old);
        }
    }
    slot = entry;
    m_queue.push_back({Kind::Start, entry, {}});
}

TrackEntry& AnimationState::SetAnimation(int trackIndex, std::string_view animationName, bool loop) {
    if (trackIndex < 0) throw Error("track index " + std::to_string(trackIndex) + " is negative");
    // Looked up before anything changes, so an unknown name throws with the track untouched.
    const Animation& a = Find(animationName);
    TrackEntry* e = NewEntry(trackIndex, a, loop);
    // On an empty track there is nothing to mix from, so the entry starts at full strength.
    e->m_mixDuration = GetCurrent(trackIndex) ? m_defaultMix : 0;
    if (TrackEntry* cur = GetCurrent(trackIndex)) {
        for (TrackEntry* n = cur->m_next; n;) {
            TrackEntry* after = n->m_next;
            m_ended.push_back(n);
            n = after;
        }
        cur->m_next = nullptr;
    }
    SetCurrent(trackIndex, e);
    Drain();
    return *e;
}

TrackEntry& AnimationState::AddAnimation(int trackIndex, std::string_view animationName, bool loop, float delay) {
    if (trackIndex < 0) throw Error("track index " + std::to_string(trackIndex) + " is negative");
    const Animation& a = Find(animationName);
    TrackEntry* last = GetCurrent(trackIndex);
    if (!last) {
        TrackEntry* e = NewEntry(trackIndex, a, loop);
        SetCurrent(trackIndex, e);
        Drain();
        return *e;
    }
    while (last->m_next) last = last->m_next;
    TrackEntry* e = NewEntry(trackIndex, a, loop);
    e->m_mixDuration = m_defaultMix;
    if (delay > 0) {
        // Measured on the track time of the entry before it, not from now.
        e->m_delay = delay;
    } else {
        const float dur = last->m_animation->duration;
        const float t = last->m_trackTime;
        // The end of the pass in progress: looping with duration 2 at track time 5 gives 2 * (2 +
        // 1) = 6. An entry that has not started is at time 0, which gives the end of its first
        // pass.
        e->m_delay = dur <= 0 ? 0 : (last->m_loop ? dur * (std::floor(t / dur) + 1) : dur);
    }
    last->m_next = e;
    return *e;
}

void AnimationState::ClearTrack(int trackIndex) {
    TrackEntry* cur = GetCurrent(trackIndex);
    if (!cur) return;
    // Emptied before the callbacks run, so an End callback sees a free track and may start
    // something on it.
    m_tracks[static_cast<size_t>(trackIndex)] = nullptr;
    EndEntry(cur);
    Drain();
}

void AnimationState::ClearTracks() {
    for (size_t i = 0; i < m_tracks.size(); ++i)
        if (TrackEntry* cur = m_tracks[i]) {
            m_tracks[i] = nullptr;
            EndEntry(cur);
        }
    // Drained once after the loop, so the first End callback already finds all of these tracks
    // empty.
    Drain();
}

TrackEntry* AnimationState::GetCurrent(int trackIndex) const {
    return trackIndex >= 0 && static_cast<size_t>(trackIndex) < m_tracks.size() ? m_tracks[static_cast<size_t>(trackIndex)]
                                                                               : nullptr;
}

// Queues the events and completions between two track times. A step includes its start but not its
// end, so an event right on the border fires in the next step and not twice; only the end of a
// pass is included, because the next pass starts again at 0.
void AnimationState::FireUpTo(TrackEntry& entry, float from, float to) {
    const Animation& anim = *entry.m_animation;
    const float dur = anim.duration;
    auto fire = [&](float t0, float t1, bool includeEnd) {
        for (const EventKey& k : anim.events) {
            if (k.time < t0) continue;
            // Stopping here relies on the events being sorted by time.
            if (k.time > t1 || (k.time == t1 && !includeEnd)) break;
            m_queue.push_back({Kind::Event, &entry, {k.data, k.intValue, k.floatValue, &k.stringValue, k.time}});
        }
    };
    if (to <= from) return;
    if (dur <= 0) {
        // An animation without length completes on every forward step when looping, else only on
        // the step that leaves time 0.
        if (entry.m_loop || from <= 0) m_queue.push_back({Kind::Complete, &entry, {}});
        return;
    }
    if (!entry.m_loop) {
        // Past its end a non-looping entry stays current but fires nothing more, so Complete comes
        // once.
        if (from >= dur) return;
        if (to < dur) {
            fire(from, to, false);
        } else {
            fire(from, dur, true);
            m_queue.push_back({Kind::Complete, &entry, {}});
        }
        return;
    }
    // Splits the step at pass ends. With duration 2, going from 5 to 8.5 starts at 1 in the pass:
    // it fires 1 to 2 and completes, fires 0 to 2 and completes, then fires 0 to 0.5.
    float pass = std::floor(from / dur);
    float t0 = from - pass * dur;
    float remaining = to - from;
    for (int n = 0; n < kMaxPassesPerUpdate && remaining > 0; ++n) {
        if (t0 + remaining < dur) {
            fire(t0, t0 + remaining, false);
            return;
        }
        fire(t0, dur, true);
        m_queue.push_back({Kind::Complete, &entry, {}});
        remaining -= dur - t0;
        t0 = 0;
    }
}

void AnimationState::Update(float dt) {
    dt *= m_timeScale;
    for (size_t i = 0; i < m_tracks.size(); ++i) {
        TrackEntry* cur = m_tracks[i];
        if (!cur) continue;
        const float d = dt * cur->m_timeScale;
        if (TrackEntry* from = cur->m_mixingFrom) {
            // The outgoing entry only moves on for the pose; its events and completions are not
            // fired during the mix.
            from->m_trackTime += dt * from->m_timeScale;
            cur->m_mixTime += d;
            if (cur->m_mixTime >= cur->m_mixDuration) {
                cur->m_mixingFrom = nullptr;
                EndEntry(from);
            }
        }
        TrackEntry* next = cur->m_next;
        if (next && cur->m_trackTime + d >= next->m_delay) {
            // The time past the switch goes to the next entry: at 1.5 with a step of 1 and a delay
            // of 2, the old entry plays to 2 and the new one starts at 0.5. At most one queued
            // entry starts per track in an update.
            const float leftover = cur->m_trackTime + d - next->m_delay;
            // Queued before SetCurrent, so the old entry's last events precede its End and the new
            // entry's Start.
            FireUpTo(*cur, cur->m_trackTime, next->m_delay);
            cur->m_trackTime = next->m_delay;
            next->m_delay = 0;
            SetCurrent(static_cast<int>(i), next);
            next->m_trackTime = leftover;
            FireUpTo(*next, 0, leftover);
        } else {
            FireUpTo(*cur, cur->m_trackTime, cur->m_trackTime + d);
            cur->m_trackTime += d;
        }
    }
    Drain();
}

void AnimationState::Apply(Skeleton& skeleton) {
    for (TrackEntry* cur : m_tracks) {
        if (!cur) continue;
        float alpha = 1;
        // One level is enough, because SetCurrent ends anything the old entry was itself mixing
        // from.
        if (TrackEntry* from = cur->m_mixingFrom) {
            const float tf = from->AnimationTime(from->m_trackTime);
            from->m_animation->Apply(skeleton, from->m_lastApplied, tf, 1);
            from->m_lastApplied = tf;
            // A mix time of 0.1 out of 0.4 applies the new animation at 0.25 over the old pose.
            // The check avoids dividing by zero if the duration was set to 0 during the mix.
            alpha = cur->m_mixDuration > 0 ? std::min(1.0f, cur->m_mixTime / cur->m_mixDuration) : 1.0f;
        }
        const float t = cur->AnimationTime(cur->m_trackTime);
        cur->m_animation->Apply(skeleton, cur->m_lastApplied, t, alpha);
        cur->m_lastApplied = t;
    }
}

void AnimationState::Drain() {
    // A callback that sets or clears an animation lands here; the outer loop delivers what it
    // queued.
    if (m_draining) return;
    m_draining = true;
    // Callbacks may queue more (a start callback that sets another animation): index, not iterator.
    for (size_t i = 0; i < m_queue.size(); ++i) {
        // Copied, because a callback may grow the queue and move its elements.
        const Queued q = m_queue[i];
        switch (q.kind) {
            case Kind::Start: Start.Invoke(*q.entry); break;
            case Kind::Event: Event.Invoke(*q.entry, q.event); break;
            case Kind::Complete: Complete.Invoke(*q.entry); break;
            case Kind::End: End.Invoke(*q.entry); break;
        }
    }
    m_queue.clear();
    // Sorted to drop duplicates: an entry listed twice as free would later be handed to two tracks
    // at once.
    std::sort(m_ended.begin(), m_ended.end());
    m_ended.erase(std::unique(m_ended.begin(), m_ended.end()), m_ended.end());
    for (TrackEntry* e : m_ended) m_free.push_back(e);
    m_ended.clear();
    m_draining = false;
}

ENGINE_REGISTER(AnimationState) {
    using S = AnimationState;
    lua::Class<S>("engine.AnimationState")
        .Property("timeScale", &S::GetTimeScale, &S::SetTimeScale)
        .Property("defaultMix", &S::GetDefaultMix, &S::SetDefaultMix)
        .Method("SetAnimation", [](S& s, int track, const std::string& name, bool loop) { s.SetAnimation(track, name, loop); })
        .Method("AddAnimation", [](S& s, int track, const std::string& name, bool loop, float delay) {
            // The entry is not returned to scripts, where it could be held after the pool had
            // reused it.
            s.AddAnimation(track, name, loop, delay);
        }, lua::Defaults(0.0f))
        .Method("ClearTrack", &S::ClearTrack)
        .Method("ClearTracks", &S::ClearTracks)
        // The animation playing on a track; "" when it plays nothing.
        .Method("GetCurrentName", [](const S& s, int track) {
            const TrackEntry* e = s.GetCurrent(track);
            return e ? e->GetAnimationName() : std::string();
        });
}

}  // namespace engine
