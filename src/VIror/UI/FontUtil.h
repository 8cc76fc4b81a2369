#pragma once
// Measures text the way the toolkit lays it out: glyph advances of the format's font at size scale
// 1, a tab as four blanks, the letter spacing between characters (never before the first, nor while
// the running width is still 0), the sum rounded to the nearest integer, halves to even.
#include <string>

#include "engine/ui/TextFormat.h"

namespace VIror {

class FontUtil {
public:
    static float GetTextWidth(const std::string& text, const engine::ui::TextFormat& format);
};

}  // namespace VIror
