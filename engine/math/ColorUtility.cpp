/*
 * Turns an HTML colour string into a float Color by way of integer channels and Color32, and gives
 * scripts the same parser as a success flag paired with a colour.
 */
#include "engine/math/ColorUtility.h"

#include <array>
#include <tuple>

#include "engine/lua/Register.h"

namespace engine {

namespace {
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ColorUtility::TryParseHtmlString(std::string_view text, Color& color) {
    if (text.empty() || text[0] != '#') return false;
    std::string_view digits = text.substr(1);
    size_t n = digits.size();
    if (n != 3 && n != 6 && n != 8) return false;
    std::array<int, 8> d{};
    // Decodes all digits before color is written, so a bad last digit still leaves the caller's
    // value alone.
    for (size_t i = 0; i < n; ++i)
        if ((d[i] = Hex(digits[i])) < 0) return false;
    std::array<int, 4> c{0, 0, 0, 255};
    if (n == 3) {
        // Times 17 repeats the hex digit: 8 gives 136, which is 0x88.
        for (int i = 0; i < 3; ++i) c[i] = d[i] * 17;
    } else {
        for (size_t i = 0; i < n / 2; ++i) c[i] = d[2 * i] * 16 + d[2 * i + 1];
    }
    color = Color32{static_cast<uint8_t>(c[0]), static_cast<uint8_t>(c[1]), static_cast<uint8_t>(c[2]),
                    static_cast<uint8_t>(c[3])}
                .ToColor();
    return true;
}

ENGINE_REGISTER(ColorUtility) {
    lua::Class<ColorUtility>("engine.ColorUtility")
        .Static("TryParseHtmlString", [](std::string_view text) {
            // A script has no output argument, so on failure it receives this transparent black
            // beside false.
            Color c = Color::Clear();
            bool ok = ColorUtility::TryParseHtmlString(text, c);
            return std::make_tuple(ok, c);
        });
}

}  // namespace engine
