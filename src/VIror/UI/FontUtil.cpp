/*
 * Decodes UTF-8 text one code point at a time, adds up the glyph widths the format's font reports,
 * and offers the measurement to Lua. Without a font the width is 0.
 */
#include "VIror/UI/FontUtil.h"

#include <cmath>

#include "engine/lua/Register.h"
#include "engine/ui/FontManager.h"

namespace VIror {

namespace {
// The next code point of UTF-8 text at i (a damaged byte counts as itself).
char32_t NextCodePoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    // The lead byte gives the number of continuation bytes: E4 BD A0 has extra 2 and cp 4, then
    // 13D, then 4F60.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 3 ? b & 0x07 : extra == 2 ? b & 0x0F : extra == 1 ? b & 0x1F : b;
    // A cut sequence stops at the first byte that doesn't continue it, which is left for the next
    // call.
    for (; extra > 0 && i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80; --extra)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}
}  // namespace

float FontUtil::GetTextWidth(const std::string& text, const engine::ui::TextFormat& format) {
    engine::ui::BaseFont* font = engine::ui::FontManager::GetFont(format.font);
    if (!font) return 0;
    font->SetFormat(format, 1);
    font->PrepareCharacters(text);
    float sum = 0;
    for (size_t i = 0; i < text.size();) {
        const char32_t ch = NextCodePoint(text, i);
        float w = 0;
        if (ch == U'\t') {
            font->GetGlyphWidth(U' ', w);
            w *= 4;
        } else {
            font->GetGlyphWidth(ch, w);
        }
        // Three glyphs of 10 with spacing 2 run 10, 22, 34.
        if (sum != 0) sum += static_cast<float>(format.letterSpacing);
        sum += w;
    }
    return static_cast<float>(std::nearbyint(sum));  // the default rounding: halves to even
}

ENGINE_REGISTER(FontUtil) {
    engine::lua::Class<FontUtil>("VIror.FontUtil").Static("GetTextWidth", &FontUtil::GetTextWidth);
}

}  // namespace VIror
