#pragma once
// A TrueType font read from a font file's bytes: glyph advances at the format's size, and glyph
// coverage bitmaps for drawing. Damaged font bytes are refused at construction with engine::Error.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/BaseFont.h"

namespace engine::ui {

class DynamicFont : public BaseFont {
public:
    DynamicFont(std::string name, std::vector<unsigned char> bytes);
    ~DynamicFont() override;
    // The system's sans-serif font file, loaded once; null when the file is missing.
    static std::shared_ptr<DynamicFont> LoadDefault(const std::string& name);

    void SetFormat(const TextFormat& format, float fontSizeScale) override;
    void PrepareCharacters(std::string_view) override {}
    bool GetGlyphWidth(char32_t ch, float& width) override;

    // Coverage of text set at size (one byte a pixel, width x height, baseline at ascent).
    struct Bitmap {
        int width = 0, height = 0;
        std::vector<unsigned char> alpha;
    };
    Bitmap Render(std::string_view text, float size, int letterSpacing) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    float m_size = 12;
};

}  // namespace engine::ui
