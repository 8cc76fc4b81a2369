#pragma once
// The toolkit's fonts by name. GetFont answers the default font (the system sans-serif, named
// "Default") for an empty or unknown name. Main thread only.
#include <memory>
#include <string>

#include "engine/ui/BaseFont.h"

namespace engine::ui {

class FontManager {
public:
    static constexpr const char* DefaultFontName = "Default";
    // Registers (or replaces) font under alias, or under the font's own name when alias is empty.
    static void RegisterFont(std::shared_ptr<BaseFont> font, const std::string& alias = {});
    static void UnregisterFont(const std::string& name);
    static BaseFont* GetFont(const std::string& name);
    static BaseFont* GetDefaultFont();
};

}  // namespace engine::ui
