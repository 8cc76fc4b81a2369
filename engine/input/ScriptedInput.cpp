/*
 * Turns script text into a list of lines and replays their events into an InputState, frame by
 * frame. Parse checks each line and sorts the lines by first frame; Poll starts the lines that are
 * due, and ReplayLine works out the events each has in a frame and passes them to Replay. Events
 * queued directly take the same last step, after the script's. Pending is right only while
 * EventCount agrees with what ReplayLine returns.
 */
#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "engine/base/Error.h"
#include "engine/input/Input.h"

namespace engine {

void ScriptedInput::Queue(const Event& event) { m_queued.push_back(event); }

void ScriptedInput::Replay(const Event& e, bool mouse, InputState& state) {
    // With mouse set, the finger number is dropped and button 0 stands in for the finger.
    switch (e.kind) {
        case Kind::Press:
            if (mouse) state.MouseDown(0, e.position);
            else state.Press(e.finger, e.position);
            break;
        case Kind::Move:
            if (mouse) state.MouseMove(e.position);
            else state.Move(e.finger, e.position);
            break;
        case Kind::Release:
            if (mouse) state.MouseUp(0, e.position);
            else state.Release(e.finger, e.position);
            break;
        case Kind::ReleaseHere:
            // MouseUp needs a position, so it is given the one Input reports now.
            if (mouse) state.MouseUp(0, Input::GetMousePosition().XY());
            else state.Release(e.finger);
            break;
        case Kind::Cancel:
            // A mouse button has no cancelled state, so the event does nothing on a mouse device.
            if (!mouse) state.Cancel(e.finger);
            break;
        case Kind::Wheel: state.AddScroll(e.amount); break;
    }
}

// The last frame in which the line has an event. A drag at frame 10 over 4 frames presses in 10,
// moves in 11 to 14 and releases in 15, which is 10 + 4 + 1. The sum is 64-bit because it can pass
// INT_MAX; Parse refuses such a line.
int64_t ScriptedInput::Line::Last() const {
    switch (verb) {
        case Verb::Single: return frame;
        case Verb::Tap: return int64_t{frame} + 1;
        case Verb::Drag:
        case Verb::Pinch: break;
    }
    return int64_t{frame} + frames + 1;
}

// The sum of what ReplayLine returns over the line's frames. A drag over 4 frames makes 6 events:
// press, 4 moves, release. A pinch makes 12, the same for two fingers.
int64_t ScriptedInput::Line::EventCount() const {
    switch (verb) {
        case Verb::Single: return 1;
        case Verb::Tap: return 2;
        case Verb::Drag: return int64_t{frames} + 2;
        case Verb::Pinch: break;
    }
    return 2 * int64_t{frames} + 4;
}

int ScriptedInput::ReplayLine(const Line& line, int frame, bool mouse, InputState& state) {
    const int step = frame - line.frame;  // 0 .. Last() - frame
    const bool last = frame == line.Last();
    auto event = [&](Kind kind, int finger, Vector2 position) { Replay({frame, kind, finger, position, 0}, mouse, state); };
    switch (line.verb) {
        case Line::Verb::Single: Replay(line.single, mouse, state); return 1;
        case Line::Verb::Tap: event(step == 0 ? Kind::Press : Kind::Release, line.finger, line.a); return 1;
        // From (0, 0) to (100, 0) over 4 frames, the moves land on x = 25, 50, 75 and 100. The
        // release a frame later stays at the end point.
        case Line::Verb::Drag:
            if (step == 0) event(Kind::Press, line.finger, line.a);
            else if (last) event(Kind::Release, line.finger, line.b);
            else event(Kind::Move, line.finger, Vector2::Lerp(line.a, line.b, static_cast<float>(step) / static_cast<float>(line.frames)));
            return 1;
        case Line::Verb::Pinch: break;
    }
    // The fingers sit half the distance to each side of the centre: with x = 100 and d = 40,
    // finger 0 is at 80 and finger 1 at 120.
    auto at = [&](float d, int finger) { return Vector2{line.a.x + (finger == 0 ? -d : d) * 0.5f, line.a.y}; };
    // The last step is frames + 1, where the formula would overshoot, so the release takes d1
    // itself. From 100 to 200 over 4 frames, d is 100, 125, 150, 175, 200, then 200 again.
    const float d = step == 0 ? line.d0
                    : last    ? line.d1
                              : line.d0 + (line.d1 - line.d0) * static_cast<float>(step) / static_cast<float>(line.frames);
    const Kind kind = step == 0 ? Kind::Press : last ? Kind::Release : Kind::Move;
    event(kind, 0, at(d, 0));
    event(kind, 1, at(d, 1));
    return 2;
}

void ScriptedInput::Poll(int frame, InputState& state) {
    const bool mouse = !Input::GetTouchSupported();
    // Frame by frame through the frames that hold script events, up to this one; nothing is made
    // for the frames in between.
    for (;;) {
        // The next frame to replay. While a line is active it has events in every frame, so f goes
        // up by one; otherwise f jumps to the first frame of the next line.
        int64_t f = int64_t{m_replayed} + 1;
        if (m_active.empty()) {
            if (m_nextLine == m_lines.size()) break;
            f = std::max<int64_t>(f, m_lines[m_nextLine].frame);
        }
        if (f > frame) break;
        auto byOrder = [&](size_t x, size_t y) { return m_lines[x].order < m_lines[y].order; };
        for (; m_nextLine < m_lines.size() && m_lines[m_nextLine].frame <= f; ++m_nextLine)
            m_active.insert(std::upper_bound(m_active.begin(), m_active.end(), m_nextLine, byOrder), m_nextLine);
        for (size_t i : m_active) m_scriptEvents -= ReplayLine(m_lines[i], static_cast<int>(f), mouse, state);
        // Lines are dropped only after the replay, since a line whose Last() is f has just made
        // its final event.
        std::erase_if(m_active, [&](size_t i) { return m_lines[i].Last() <= f; });
        m_replayed = static_cast<int>(f);
    }
    m_replayed = std::max(m_replayed, frame);
    // Events for later frames are collected in their old order. Frame 0 is never later than a
    // frame count, so directly fed events go out at once.
    std::vector<Event> later;
    for (const Event& e : m_queued) {
        if (e.frame > frame) later.push_back(e);
        else Replay(e, mouse, state);
    }
    m_queued = std::move(later);
}

namespace {

// One line's words, read left to right; every failure names the file and line.
struct LineReader {
    std::vector<std::string> words;
    size_t next = 0;
    // A reference, so the name must outlive the reader; Parse's own parameter does.
    const std::string& file;
    int line;
    [[noreturn]] void Fail(const std::string& why) const {
        throw Error("input '" + file + "' line " + std::to_string(line) + ": " + why);
    }
    bool More() const { return next < words.size(); }
    std::string Word(const char* what) {
        if (!More()) Fail(std::string("expected ") + what);
        return words[next++];
    }
    template <class T>
    T Number(const char* what) {
        // Read outside the try, so that the error for a missing word is not swallowed by the
        // catch.
        const std::string w = Word(what);
        try {
            size_t used = 0;
            T v{};
            if constexpr (std::is_same_v<T, int>) v = std::stoi(w, &used);
            else if constexpr (std::is_same_v<T, int64_t>) v = std::stoll(w, &used);
            else v = std::stof(w, &used);
            // The whole word must be used: "12x" parses as 12 with one character left and is
            // refused. Floats must also be finite, because stof accepts "inf" and "nan". A number
            // too large for T throws, is caught and ends in the same Fail.
            if (used == w.size() && (!std::is_same_v<T, float> || std::isfinite(static_cast<float>(v)))) return v;
        } catch (const std::exception&) {
        }
        Fail(std::string("expected ") + what + ", got '" + w + "'");
    }
};

}  // namespace

std::shared_ptr<ScriptedInput> ScriptedInput::Parse(const std::string& text, const std::string& nameForErrors) {
    auto script = std::make_shared<ScriptedInput>();
    std::istringstream lines(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        // Comments are cut before the words are split, and blank lines are skipped after being
        // counted, so error messages give the line number of the file.
        if (auto hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        LineReader r{{}, 0, nameForErrors, lineNo};
        std::istringstream words(raw);
        for (std::string w; words >> w;) r.words.push_back(w);
        if (!r.More()) continue;
        if (r.words[0] == "device") {
            ++r.next;
            const auto kind = r.Word("touch or mouse");
            if (kind != "touch" && kind != "mouse") r.Fail("device is touch or mouse, not '" + kind + "'");
            if (r.More()) r.Fail("unexpected text after the device");
            // A later device line replaces an earlier one.
            script->m_touchDevice = kind == "touch" ? 1 : 0;
            continue;
        }
        // Read as 64-bit so that a frame just above INT_MAX gets its own message below.
        const int64_t frame = r.Number<int64_t>("a frame number or 'device'");
        if (frame < 1) r.Fail("frame numbers start at 1");
        if (frame > INT_MAX) r.Fail("frame numbers end at " + std::to_string(INT_MAX));
        const auto cmd = r.Word("a command");
        auto point = [&] {
            const float x = r.Number<float>("x");
            const float y = r.Number<float>("y");
            return Vector2{x, y};
        };
        auto count = [&] {
            const int n = r.Number<int>("a frame count");
            if (n < 1 || n > 100000) r.Fail("the frame count must be between 1 and 100000");
            return n;
        };
        Line line;
        line.order = lineNo;
        line.frame = static_cast<int>(frame);
        auto single = [&](Kind kind, int finger, Vector2 position, float amount) {
            line.single = {line.frame, kind, finger, position, amount};
        };
        if (cmd == "press" || cmd == "move") {
            // The finger is read into a variable first: point() also takes words, and C++ does not
            // fix the order in which call arguments are evaluated.
            const int finger = r.Number<int>("a finger");
            single(cmd == "press" ? Kind::Press : Kind::Move, finger, point(), 0);
        } else if (cmd == "release") {
            const int finger = r.Number<int>("a finger");
            // Words left after the finger mean a position follows; without them the release
            // happens where the finger is.
            if (r.More()) single(Kind::Release, finger, point(), 0);
            else single(Kind::ReleaseHere, finger, {}, 0);
        } else if (cmd == "cancel") {
            single(Kind::Cancel, r.Number<int>("a finger"), {}, 0);
        } else if (cmd == "wheel") {
            single(Kind::Wheel, 0, {}, r.Number<float>("wheel steps"));
        } else if (cmd == "tap") {
            line.verb = Line::Verb::Tap;
            line.finger = r.Number<int>("a finger");
            line.a = point();
        } else if (cmd == "drag") {
            line.verb = Line::Verb::Drag;
            line.finger = r.Number<int>("a finger");
            line.a = point();
            line.b = point();
            line.frames = count();
        } else if (cmd == "pinch") {
            line.verb = Line::Verb::Pinch;
            line.a = point();
            line.d0 = r.Number<float>("a start distance");
            line.d1 = r.Number<float>("an end distance");
            line.frames = count();
        } else {
            r.Fail("unknown command '" + cmd + "'");
        }
        if (r.More()) r.Fail("unexpected text after '" + cmd + "'");
        // A tap at frame 2147483647 is refused here, because its release would fall in the frame
        // after.
        if (line.Last() > INT_MAX) r.Fail("'" + cmd + "' runs past frame " + std::to_string(INT_MAX));
        script->m_scriptEvents += line.EventCount();
        // The total is checked line by line, and exactly MaxEvents is allowed. Four pinches of
        // 100000 frames make 800016 events; a fifth brings 1000020 and is refused.
        if (script->m_scriptEvents > MaxEvents)
            r.Fail("the script makes more than " + std::to_string(MaxEvents) + " events");
        script->m_lines.push_back(line);
    }
    // Lines start in frame order; lines of one frame keep their file order.
    std::stable_sort(script->m_lines.begin(), script->m_lines.end(),
                     [](const Line& a, const Line& b) { return a.frame < b.frame; });
    return script;
}

// Poll chooses touch or mouse from Input's flag, not from the script, so a device line has no
// effect on the replay until this is called.
void ScriptedInput::ApplyDevice() const {
    if (m_touchDevice < 0) return;
    Input::SetTouchSupported(m_touchDevice == 1);
    Input::SetMousePresent(m_touchDevice == 0);
}

std::shared_ptr<ScriptedInput> ScriptedInput::LoadFile(const std::string& path) {
    // Binary mode keeps the bytes as they are; a carriage return at a line's end counts as white
    // space when Parse splits the words.
    std::ifstream f(path, std::ios::binary);
    if (!f) throw Error("input '" + path + "': cannot open the file");
    std::ostringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str(), path);
}

}  // namespace engine
