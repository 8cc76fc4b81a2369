#pragma once
// HTML colour strings: "#RGB", "#RRGGBB" and "#RRGGBBAA" (hex digits of either case; a missing
// alpha is opaque, and "#RGB" doubles each digit). Anything else (no '#', another length, a
// non-hex digit, spaces) is refused and leaves the colour as it was.
#include <string_view>

#include "engine/math/Color.h"

namespace engine {

class ColorUtility {
public:
    static bool TryParseHtmlString(std::string_view text, Color& color);
};

}  // namespace engine
