/*
 * Turns a url into a texture and tracks how to let go of it. SetUrl drops the old content, then
 * either takes a package item's texture at once or starts LoadExternal, whose outcome arrives
 * through the two onExternalLoad methods. m_external marks textures that came that way: they pass
 * through FreeExternal when dropped, while for package textures only this reference is given up.
 */
#include "engine/ui/Loader.h"

#include "engine/lua/Register.h"
#include "engine/ui/UIPackage.h"

namespace engine::ui {

// The subclass part is already destroyed here, so this reaches Loader's own FreeExternal, not an
// override.
Loader::~Loader() { ClearContent(); }

void Loader::SetUrl(const std::string& url) {
    // Setting the same url again does nothing, even after a failure; a retry needs a different url
    // in between.
    if (url == m_url || m_disposed) return;
    ClearContent();
    m_url = url;
    m_failed = false;
    if (url.empty()) return;
    if (url.rfind(UIPackage::URL_PREFIX, 0) == 0) LoadFromPackage(url);
    else LoadExternal();
}

void Loader::LoadFromPackage(const std::string& itemURL) {
    PackageItem* item = UIPackage::GetItemByURL(itemURL);
    std::shared_ptr<NTexture> tex = item ? item->owner->GetItemTexture(*item) : nullptr;
    if (!tex) {
        m_failed = true;
        return;
    }
    m_texture = std::move(tex);
    m_external = false;
}

void Loader::LoadExternal() { onExternalLoadFailed(); }

void Loader::FreeExternal(const std::shared_ptr<NTexture>& texture) {
    if (texture) texture->Release();
}

void Loader::onExternalLoadSuccess(std::shared_ptr<NTexture> texture) {
    ClearContent();
    m_texture = std::move(texture);
    m_external = true;
    m_failed = false;
}

void Loader::onExternalLoadFailed() { m_failed = true; }

void Loader::ClearContent() {
    if (m_texture && m_external) FreeExternal(m_texture);
    m_texture.reset();
    m_external = false;
}

void Loader::Dispose() {
    if (m_disposed) return;
    ClearContent();
    m_disposed = true;
}

ENGINE_REGISTER(Loader) {
    lua::Class<Loader>("engine.ui.Loader").Base<Element>()
        .Property("url", &Loader::GetUrl, &Loader::SetUrl)
        .Property("texture", [](const Loader& l) { return l.GetTexture(); })
        .Property("failed", &Loader::IsFailed)
        .Method("Dispose", &Loader::Dispose);
}

}  // namespace engine::ui
