#pragma once
#include <string>

#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace engine {

// One control recorded by a debug GUI pass.
struct GUICommand {
    enum class Kind { Label, Box, BeginScrollView, EndScrollView };
    Kind kind;
    std::string text;
    Rect rect;            // where the control sits (scroll views: the visible area)
    std::string style;    // the style's name, empty for the default
    Vector2 scroll{};     // scroll views: the offset they answered
    int depth = 0;        // how many scroll views enclose the control
};

}  // namespace engine
