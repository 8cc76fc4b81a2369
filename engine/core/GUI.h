#pragma once
// The immediate-mode debug GUI. Each frame, after rendering, the frame loop runs one GUI pass: every
// active and started behaviour's OnGUI, in creation order. The controls drawn in a pass are recorded
// in order (GetLastPass), which is what a window player draws and what tests read. Screen pixels,
// origin top left. Main thread only; the controls may only be called from OnGUI.
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace engine {

struct GUIStyle {
    std::string name;
    int fontSize = 0;  // 0: the default size
    Color textColor{1, 1, 1, 1};
};

struct GUICommand {
    enum class Kind { Label, Box, BeginScrollView, EndScrollView };
    Kind kind;
    std::string text;
    Rect rect;            // where the control sits (scroll views: the visible area)
    std::string style;    // the style's name, empty for the default
    Vector2 scroll{};     // scroll views: the offset they answered
    int depth = 0;        // how many scroll views enclose the control
};

class GUI {
public:
    static constexpr float LineHeight = 20.0f;

    static void Label(const Rect& position, const std::string& text, const GUIStyle* style = nullptr);
    static void Box(const Rect& position, const std::string& text, const GUIStyle* style = nullptr);
    // Answers the scroll offset (no pointer drags it headless, so the one given, never below 0).
    static Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition);
    static void EndScrollView();

    // The controls of the last finished pass.
    static const std::vector<GUICommand>& GetLastPass();
    // Frame-loop side.
    static void BeginPass();
    static void EndPass();
};

// Controls placed one below the other, LineHeight each, inside the current scroll view.
class GUILayout {
public:
    static void Label(const std::string& text, const GUIStyle* style = nullptr);
    static void Box(const std::string& text, const GUIStyle* style = nullptr);
    static Vector2 BeginScrollView(Vector2 scrollPosition, float width, float height);
    static void EndScrollView();
};

}  // namespace engine
