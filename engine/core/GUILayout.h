#pragma once
#include <string>

#include "engine/core/GUIStyle.h"
#include "engine/math/Vector.h"

namespace engine {

// Controls placed one below the other, LineHeight each, inside the current scroll view.
class GUILayout {
public:
    static void Label(const std::string& text, const GUIStyle* style = nullptr);
    static void Box(const std::string& text, const GUIStyle* style = nullptr);
    static Vector2 BeginScrollView(Vector2 scrollPosition, float width, float height);
    static void EndScrollView();
};

}  // namespace engine
