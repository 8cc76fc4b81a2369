/*
 * Measures and draws text with stb_truetype from a font file held in memory. The constructor
 * parses the bytes once, and the later calls read glyph data through that parsed state.
 * GetGlyphWidth works at the size last given to SetFormat, whereas Render takes its own size and
 * leaves the format alone.
 */
#include "engine/ui/DynamicFont.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include <stb_truetype.h>

#include "engine/base/Error.h"

namespace engine::ui {

// stb_truetype keeps a pointer into the font data instead of a copy, so `bytes` must stay
// unchanged for as long as `info` is used.
struct DynamicFont::Impl {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
};

DynamicFont::DynamicFont(std::string name, std::vector<unsigned char> bytes) : BaseFont(std::move(name)), m(std::make_unique<Impl>()) {
    m->bytes = std::move(bytes);
    // Fewer than 12 bytes cannot hold a font header, so stb is not asked to read them.
    const int offset = m->bytes.size() >= 12 ? stbtt_GetFontOffsetForIndex(m->bytes.data(), 0) : -1;
    if (offset < 0 || !stbtt_InitFont(&m->info, m->bytes.data(), offset))
        throw Error("font '" + GetName() + "': not a TrueType font");
}

// Defined here because Impl is complete only in this file, and unique_ptr needs that to delete it.
DynamicFont::~DynamicFont() = default;

// Null stands for a file that cannot be opened; one that opens but is no font throws from the
// constructor.
std::shared_ptr<DynamicFont> DynamicFont::LoadDefault(const std::string& name) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    if (!in) return nullptr;
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::make_shared<DynamicFont>(name, std::move(bytes));
}

void DynamicFont::SetFormat(const TextFormat& format, float fontSizeScale) {
    m_size = static_cast<float>(format.size) * fontSizeScale;
}

bool DynamicFont::GetGlyphWidth(char32_t ch, float& width) {
    const int glyph = stbtt_FindGlyphIndex(&m->info, static_cast<int>(ch));
    width = 0;
    // Glyph 0 is the font's missing-character glyph.
    if (glyph == 0) return false;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&m->info, glyph, &advance, &bearing);
    // Advances are in font units. If ascent minus descent is 2400 units, a size of 12 gives a
    // scale of 0.005, and an advance of 1200 becomes 6 pixels.
    width = static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&m->info, m_size);
    return true;
}

DynamicFont::Bitmap DynamicFont::Render(std::string_view text, float size, int letterSpacing) const {
    Bitmap out;
    const float scale = stbtt_ScaleForPixelHeight(&m->info, size);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&m->info, &ascent, &descent, &gap);
    const int base = static_cast<int>(std::lround(static_cast<float>(ascent) * scale));
    // A first pass that only adds up the width. It must move the pen exactly as the drawing pass
    // does, or glyphs would fall outside the bitmap.
    float pen = 0;
    for (unsigned char c : text) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&m->info, c, &adv, &lsb);
        if (pen != 0) pen += static_cast<float>(letterSpacing);
        pen += static_cast<float>(adv) * scale;
    }
    out.width = std::max(1, static_cast<int>(std::ceil(pen)));
    // Descent is negative below the baseline, so subtracting it gives the full line height. Empty
    // text still yields a bitmap one pixel wide.
    out.height = std::max(1, static_cast<int>(std::ceil(static_cast<float>(ascent - descent) * scale)));
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    pen = 0;
    for (unsigned char c : text) {
        int adv = 0, lsb = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetCodepointHMetrics(&m->info, c, &adv, &lsb);
        if (pen != 0) pen += static_cast<float>(letterSpacing);
        stbtt_GetCodepointBitmapBox(&m->info, c, scale, scale, &x0, &y0, &x1, &y1);
        const int gx = static_cast<int>(std::lround(pen)) + x0, gy = base + y0;
        const int gw = x1 - x0, gh = y1 - y0;
        // stb does not know the buffer's bounds, so a glyph that does not fit completely is left
        // out, not clipped.
        if (gw > 0 && gh > 0 && gx >= 0 && gy >= 0 && gx + gw <= out.width && gy + gh <= out.height)
            stbtt_MakeCodepointBitmap(&m->info, out.alpha.data() + gy * out.width + gx, gw, gh, out.width, scale, scale, c);
        pen += static_cast<float>(adv) * scale;
    }
    return out;
}

}  // namespace engine::ui
