#pragma once
// How a text is set: font name (empty: the toolkit's default font), size in pixels, colour and the
// spacing added between letters and lines. Plain value.
#include <string>

#include "engine/math/Color.h"

namespace engine::ui {

struct TextFormat {
    std::string font;
    int size = 12;
    Color color = Color::Black();
    int letterSpacing = 0;
    int lineSpacing = 3;
};

}  // namespace engine::ui
