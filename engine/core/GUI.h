#pragma once
// The immediate-mode debug GUI. Each frame, after rendering, the frame loop runs one GUI pass: every
// active and started behaviour's OnGUI, in creation order. The controls drawn in a pass are recorded
// in order (GetLastPass), which is what a window player draws and what tests read. Screen pixels,
// origin top left. Main thread only; the controls may only be called from OnGUI.
#include <string>
#include <vector>

#include "engine/core/GUICommand.h"
#include "engine/core/GUIStyle.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace engine {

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

private:
    friend class GUILayout;
    // The next layout line of the given size in the current scroll view; moves the layout down.
    static Rect NextLine(float width, float height);
};

}  // namespace engine
