#pragma once
#include <string>

#include "engine/math/Color.h"

namespace engine {

// How a debug GUI control is drawn; controls record the style by name.
struct GUIStyle {
    std::string name;
    int fontSize = 0;  // 0: the default size
    Color textColor{1, 1, 1, 1};
};

}  // namespace engine
