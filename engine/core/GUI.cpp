/*
 * Collects the controls of one debug GUI pass as a flat list of commands and hands out layout
 * lines. BeginPass empties the working list, each control call appends to it, and EndPass swaps it
 * into the list that GetLastPass returns, so readers see only finished passes. All calls share one
 * PassState, which has no lock.
 */
#include "engine/core/GUI.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GUIStyle.h"
#include "engine/lua/Register.h"

namespace engine {

namespace {
struct PassState {
    std::vector<GUICommand> current, last;
    std::vector<float> cursor{0.0f};  // layout y per open scroll view (the screen first)
    int depth = 0;
};
PassState& P() {
    static PassState s;
    return s;
}
const bool g_reset = (Engine::AddShutdownHandler([] { P() = PassState{}; }), true);

// The begin and end of a scroll view get the same depth, because the end steps out before it is
// stored and the begin steps in afterwards: begin 0, a label inside 1, end 0. An end without a
// begin leaves the depth at 0.
void Record(GUICommand::Kind kind, const std::string& text, const Rect& rect, const GUIStyle* style, Vector2 scroll = {}) {
    auto& p = P();
    if (kind == GUICommand::Kind::EndScrollView && p.depth > 0) --p.depth;
    p.current.push_back({kind, text, rect, style ? style->name : std::string(), scroll, p.depth});
    if (kind == GUICommand::Kind::BeginScrollView) ++p.depth;
}
}  // namespace

void GUI::Label(const Rect& position, const std::string& text, const GUIStyle* style) {
    Record(GUICommand::Kind::Label, text, position, style);
}
void GUI::Box(const Rect& position, const std::string& text, const GUIStyle* style) {
    Record(GUICommand::Kind::Box, text, position, style);
}
Vector2 GUI::BeginScrollView(const Rect& position, Vector2 scrollPosition) {
    const Vector2 scroll{std::max(0.0f, scrollPosition.x), std::max(0.0f, scrollPosition.y)};
    Record(GUICommand::Kind::BeginScrollView, {}, position, nullptr, scroll);
    // Lines inside the view start again at y 0, while the outer y waits below it on the stack.
    P().cursor.push_back(0.0f);
    return scroll;
}
void GUI::EndScrollView() {
    // The screen's entry must stay, since NextLine reads back() without a check.
    if (P().cursor.size() > 1) P().cursor.pop_back();
    Record(GUICommand::Kind::EndScrollView, {}, {}, nullptr);
}

Rect GUI::NextLine(float width, float height) {
    float& y = P().cursor.back();
    Rect r{0, y, width, height};
    y += height;
    return r;
}

const std::vector<GUICommand>& GUI::GetLastPass() { return P().last; }
void GUI::BeginPass() {
    auto& p = P();
    p.current.clear();
    p.cursor.assign(1, 0.0f);
    p.depth = 0;
}
void GUI::EndPass() {
    auto& p = P();
    p.last.swap(p.current);
    p.current.clear();
}

// Styles travel to scripts as copies, like colours: a script changes a style by writing it back.
ENGINE_REGISTER(GUIStyle) {
    lua::ValueClass<GUIStyle>("engine.GUIStyle")
        .Constructor<>()
        .Constructor([](const GUIStyle& other) { return other; })
        .Field("name", &GUIStyle::name)
        .Field("fontSize", &GUIStyle::fontSize)
        .Field("textColor", &GUIStyle::textColor);
}

}  // namespace engine
