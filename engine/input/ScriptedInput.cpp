#include "engine/input/ScriptedInput.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <type_traits>

#include "engine/base/Error.h"
#include "engine/input/Input.h"

namespace engine {

void ScriptedInput::Queue(const Event& event) { m_events.push_back(event); }

void ScriptedInput::Poll(int frame, InputState& state) {
    const bool mouse = !Input::GetTouchSupported();
    std::vector<Event> later;
    for (const Event& e : m_events) {
        if (e.frame > frame) {
            later.push_back(e);
            continue;
        }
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
                if (mouse) state.MouseUp(0, Input::GetMousePosition().XY());
                else state.Release(e.finger);
                break;
            case Kind::Cancel:
                if (!mouse) state.Cancel(e.finger);
                break;
            case Kind::Wheel: state.AddScroll(e.amount); break;
        }
    }
    m_events = std::move(later);
}

namespace {

// One line's words, read left to right; every failure names the file and line.
struct LineReader {
    std::vector<std::string> words;
    size_t next = 0;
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
        const std::string w = Word(what);
        try {
            size_t used = 0;
            T v{};
            if constexpr (std::is_same_v<T, int>) v = std::stoi(w, &used);
            else v = std::stof(w, &used);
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
            script->m_touchDevice = kind == "touch" ? 1 : 0;
            continue;
        }
        const int frame = r.Number<int>("a frame number or 'device'");
        if (frame < 1) r.Fail("frame numbers start at 1");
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
        std::vector<Event> add;
        if (cmd == "press" || cmd == "move") {
            const int finger = r.Number<int>("a finger");
            add.push_back({frame, cmd == "press" ? Kind::Press : Kind::Move, finger, point(), 0});
        } else if (cmd == "release") {
            const int finger = r.Number<int>("a finger");
            if (r.More()) add.push_back({frame, Kind::Release, finger, point(), 0});
            else add.push_back({frame, Kind::ReleaseHere, finger, {}, 0});
        } else if (cmd == "cancel") {
            add.push_back({frame, Kind::Cancel, r.Number<int>("a finger"), {}, 0});
        } else if (cmd == "wheel") {
            add.push_back({frame, Kind::Wheel, 0, {}, r.Number<float>("wheel steps")});
        } else if (cmd == "tap") {
            const int finger = r.Number<int>("a finger");
            const Vector2 p = point();
            add.push_back({frame, Kind::Press, finger, p, 0});
            add.push_back({frame + 1, Kind::Release, finger, p, 0});
        } else if (cmd == "drag") {
            const int finger = r.Number<int>("a finger");
            const Vector2 a = point(), b = point();
            const int n = count();
            add.push_back({frame, Kind::Press, finger, a, 0});
            for (int i = 1; i <= n; ++i)
                add.push_back({frame + i, Kind::Move, finger, Vector2::Lerp(a, b, static_cast<float>(i) / n), 0});
            add.push_back({frame + n + 1, Kind::Release, finger, b, 0});
        } else if (cmd == "pinch") {
            const Vector2 c = point();
            const float d0 = r.Number<float>("a start distance");
            const float d1 = r.Number<float>("an end distance");
            const int n = count();
            auto at = [&](float d, int finger) { return Vector2{c.x + (finger == 0 ? -d : d) * 0.5f, c.y}; };
            add.push_back({frame, Kind::Press, 0, at(d0, 0), 0});
            add.push_back({frame, Kind::Press, 1, at(d0, 1), 0});
            for (int i = 1; i <= n; ++i) {
                const float d = d0 + (d1 - d0) * static_cast<float>(i) / static_cast<float>(n);
                add.push_back({frame + i, Kind::Move, 0, at(d, 0), 0});
                add.push_back({frame + i, Kind::Move, 1, at(d, 1), 0});
            }
            add.push_back({frame + n + 1, Kind::Release, 0, at(d1, 0), 0});
            add.push_back({frame + n + 1, Kind::Release, 1, at(d1, 1), 0});
        } else {
            r.Fail("unknown command '" + cmd + "'");
        }
        if (r.More()) r.Fail("unexpected text after '" + cmd + "'");
        for (auto& e : add) script->Queue(e);
    }
    // Replay order is frame order; lines of one frame keep their file order.
    std::stable_sort(script->m_events.begin(), script->m_events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return script;
}

void ScriptedInput::ApplyDevice() const {
    if (m_touchDevice < 0) return;
    Input::SetTouchSupported(m_touchDevice == 1);
    Input::SetMousePresent(m_touchDevice == 0);
}

std::shared_ptr<ScriptedInput> ScriptedInput::LoadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw Error("input '" + path + "': cannot open the file");
    std::ostringstream ss;
    ss << f.rdbuf();
    return Parse(ss.str(), path);
}

}  // namespace engine
