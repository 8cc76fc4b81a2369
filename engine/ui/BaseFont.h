#pragma once
// A font of the toolkit: set to a text format at a size scale, it prepares the characters of a
// text and answers each glyph's advance width in pixels. Fonts are registered by name with
// FontManager. Main thread only.
#include <string>
#include <string_view>

#include "engine/ui/TextFormat.h"

namespace engine::ui {

class BaseFont {
public:
    explicit BaseFont(std::string name) : m_name(std::move(name)) {}
    virtual ~BaseFont() = default;
    const std::string& GetName() const { return m_name; }

    virtual void SetFormat(const TextFormat& format, float fontSizeScale) = 0;
    virtual void PrepareCharacters(std::string_view text) = 0;
    // The advance of ch at the format last set; false (width 0) for a character the font lacks.
    virtual bool GetGlyphWidth(char32_t ch, float& width) = 0;

private:
    std::string m_name;
};

}  // namespace engine::ui
