/*
 * Keeps the toolkit's fonts in one process-wide table and resolves names against it. A lookup
 * tries the registered name, then a font registered as the default, and last a fallback loaded on
 * demand. Callers get plain pointers, while the table and the fallback slot share ownership.
 */
#include "engine/ui/FontManager.h"

#include <map>

#include "engine/core/Engine.h"
#include "engine/ui/DynamicFont.h"

namespace engine::ui {

namespace {
struct Fonts {
    std::map<std::string, std::shared_ptr<BaseFont>> byName;
    std::shared_ptr<BaseFont> fallback;
    bool triedFallback = false;
};
Fonts& F() {
    static Fonts f;
    return f;
}
}  // namespace

void FontManager::RegisterFont(std::shared_ptr<BaseFont> font, const std::string& alias) {
    if (!font) return;
    const std::string key = alias.empty() ? font->GetName() : alias;
    F().byName[key] = std::move(font);
}

void FontManager::UnregisterFont(const std::string& name) { F().byName.erase(name); }

BaseFont* FontManager::GetDefaultFont() {
    auto& f = F();
    if (auto it = f.byName.find(DefaultFontName); it != f.byName.end()) return it->second.get();
    if (!f.triedFallback) {
        // Set before loading, so a failed load is remembered as null and not tried again at each
        // lookup.
        f.triedFallback = true;
        f.fallback = DynamicFont::LoadDefault(DefaultFontName);
    }
    return f.fallback.get();
}

BaseFont* FontManager::GetFont(const std::string& name) {
    if (!name.empty())
        if (auto it = F().byName.find(name); it != F().byName.end()) return it->second.get();
    return GetDefaultFont();
}

}  // namespace engine::ui
