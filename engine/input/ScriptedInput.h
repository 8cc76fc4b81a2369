#pragma once
// Input replayed frame by frame: from a text file (vihost --input FILE) or fed directly by tests.
//
// File format, one command a line; '#' starts a comment; frames are the engine's frame count
// (the first frame is 1); several lines may name the same frame and run in file order:
//   device touch|mouse                       a phone with touches, or a desktop with a mouse
//   <frame> press <finger> <x> <y>           a finger (or the primary button) goes down
//   <frame> move <finger> <x> <y>
//   <frame> release <finger> [<x> <y>]
//   <frame> cancel <finger>
//   <frame> wheel <steps>                    "Mouse ScrollWheel" reads steps in that frame
//   <frame> tap <finger> <x> <y>             press, and release in the next frame
//   <frame> drag <finger> <x0> <y0> <x1> <y1> <frames>
//                                            press, then one move a frame for <frames> frames,
//                                            evenly to (x1, y1), then release in the frame after
//   <frame> pinch <cx> <cy> <d0> <d1> <frames>
//                                            fingers 0 and 1 press level with (cx, cy), d0 pixels
//                                            apart, spread evenly to d1 over <frames> frames, then
//                                            release in the frame after
// On a mouse device, press, move and release drive the primary button and the pointer; the
// finger number is ignored. Frames go from 1 to 2147483647 (a line's last event included), counts
// from 1 to 100000, and a script makes at most MaxEvents events in all. Lines keep only what they
// say: their events are made in the frames they are replayed in.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputSource.h"

namespace engine {

class ScriptedInput : public InputSource {
public:
    enum class Kind { Press, Move, Release, ReleaseHere, Cancel, Wheel };
    struct Event {
        int frame = 0;  // 0: the next poll
        Kind kind = Kind::Press;
        int finger = 0;
        Vector2 position;
        float amount = 0;
    };

    // The most events one script may make; the line that goes past it is refused.
    static constexpr int64_t MaxEvents = 1'000'000;

    // Throws engine::Error naming the file and line on a bad line or an unreadable file.
    static std::shared_ptr<ScriptedInput> LoadFile(const std::string& path);
    static std::shared_ptr<ScriptedInput> Parse(const std::string& text, const std::string& nameForErrors);

    // Direct feeding: each call queues one event for the next poll.
    void Press(int finger, Vector2 position) { Queue({0, Kind::Press, finger, position, 0}); }
    void Move(int finger, Vector2 position) { Queue({0, Kind::Move, finger, position, 0}); }
    void Release(int finger, Vector2 position) { Queue({0, Kind::Release, finger, position, 0}); }
    void Release(int finger) { Queue({0, Kind::ReleaseHere, finger, {}, 0}); }
    void Cancel(int finger) { Queue({0, Kind::Cancel, finger, {}, 0}); }
    void Wheel(float steps) { Queue({0, Kind::Wheel, 0, {}, steps}); }
    // Queues an event for a given frame (0: the next poll). Events keep their queueing order.
    void Queue(const Event& event);

    // Sets Input's touch and mouse flags when the script named a device; otherwise nothing.
    void ApplyDevice() const;

    // Events not yet replayed.
    size_t Pending() const { return static_cast<size_t>(m_scriptEvents) + m_queued.size(); }

    // Replays the events of this frame, and any of earlier frames not replayed yet, in frame order
    // (a script's lines first, then queued events in queueing order).
    void Poll(int frame, InputState& state) override;

private:
    // One line of a script. It has events in every frame from `frame` to Last().
    struct Line {
        enum class Verb { Single, Tap, Drag, Pinch } verb = Verb::Single;
        int order = 0;  // position in the file
        int frame = 0;
        int frames = 0;  // drag, pinch: N
        Event single;    // Single: the one event
        int finger = 0;
        Vector2 a, b;  // tap, drag: from, to; pinch: the centre (a)
        float d0 = 0, d1 = 0;
        int64_t Last() const;
        int64_t EventCount() const;
    };
    static void Replay(const Event& e, bool mouse, InputState& state);
    // Replays the events line has in frame; answers how many.
    static int ReplayLine(const Line& line, int frame, bool mouse, InputState& state);

    std::vector<Line> m_lines;    // by first frame, then file order
    size_t m_nextLine = 0;        // the first line not started
    std::vector<size_t> m_active;  // started lines with events left, in file order
    int m_replayed = 0;            // every script event up to this frame is replayed
    int64_t m_scriptEvents = 0;    // script events not yet replayed
    std::vector<Event> m_queued;
    int m_touchDevice = -1;  // from a "device" line: 1 touch, 0 mouse, -1 none
};

}  // namespace engine
