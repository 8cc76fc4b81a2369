/*
 * Keeps a text field's size and revision in step with its content, and registers text formats,
 * text fields and images with Lua. Both setters store their value and then run Layout, which
 * measures the text again, so the size is current as soon as a setter returns.
 */
#include "engine/ui/TextField.h"

#include "engine/lua/Register.h"
#include "engine/ui/FontManager.h"
#include "engine/ui/Image.h"

namespace engine::ui {

void TextField::SetText(const std::string& text) {
    m_text = text;
    Layout();
}

void TextField::SetTextFormat(const TextFormat& format) {
    m_format = format;
    Layout();
}

void TextField::Layout() {
    ++m_revision;
    float w = 0;
    // Without a font the width stays 0, while the height below still follows the format.
    if (BaseFont* font = FontManager::GetFont(m_format.font)) {
        font->SetFormat(m_format, 1);
        font->PrepareCharacters(m_text);
        for (unsigned char c : m_text) {
            float g = 0;
            font->GetGlyphWidth(c, g);
            // Spacing goes between glyphs, not before the first: widths 5, 6 and 7 with spacing 2
            // give 5+2+6+2+7 = 22.
            if (w != 0) w += static_cast<float>(m_format.letterSpacing);
            w += g;
        }
    }
    width = w;
    height = static_cast<float>(m_format.size + m_format.lineSpacing);
}

ENGINE_REGISTER(TextField) {
    lua::ValueClass<TextFormat>("engine.ui.TextFormat")
        .Field("font", &TextFormat::font)
        .Field("size", &TextFormat::size)
        .Field("color", &TextFormat::color)
        .Field("letterSpacing", &TextFormat::letterSpacing)
        .Field("lineSpacing", &TextFormat::lineSpacing);
    lua::Class<TextField>("engine.ui.TextField").Base<Element>()
        .Property("text", &TextField::GetText, &TextField::SetText)
        .Property("textFormat", &TextField::GetTextFormat, &TextField::SetTextFormat);
    lua::Class<Image>("engine.ui.Image").Base<Element>()
        .Property("color", [](const Image& i) { return i.color; }, [](Image& i, Color c) { i.color = c; })
        .Property("texture", [](const Image& i) { return i.texture; });
}

}  // namespace engine::ui
