#pragma once
// An element that shows one line of text in a text format. Its size follows the text (the width
// as FontManager's font measures it, the height the format's size plus line spacing).
#include <string>

#include "engine/ui/Element.h"
#include "engine/ui/TextFormat.h"

namespace engine::ui {

class TextField : public Element {
public:
    using Element::Element;
    const char* GetTypeName() const override { return "TextField"; }

    const std::string& GetText() const { return m_text; }
    void SetText(const std::string& text);
    const TextFormat& GetTextFormat() const { return m_format; }
    void SetTextFormat(const TextFormat& format);
    // Bumped whenever the text or the format changes (what draws it caches by it).
    int Revision() const { return m_revision; }

private:
    void Layout();
    std::string m_text;
    TextFormat m_format;
    int m_revision = 0;
};

}  // namespace engine::ui
