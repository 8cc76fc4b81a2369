#pragma once
// An element that shows an image given by url: a package item ("ui://package/item") is shown from
// its package; any other url goes to LoadExternal, which subclasses replace (the toolkit makes every
// loader through UIObjectFactory, so a game installs its own). The base LoadExternal reports a
// failure. An external texture is released (its release notification runs) when the url changes,
// the loader is disposed or destroyed. Main thread only.
#include <memory>
#include <string>

#include "engine/ui/Element.h"
#include "engine/ui/NTexture.h"

namespace engine::ui {

class Loader : public Element {
public:
    using Element::Element;
    ~Loader() override;
    const char* GetTypeName() const override { return "Loader"; }

    const std::string& GetUrl() const { return m_url; }
    void SetUrl(const std::string& url);
    // What is shown (null while nothing is).
    const std::shared_ptr<NTexture>& GetTexture() const { return m_texture; }
    // The last load failed (cleared by the next url).
    bool IsFailed() const { return m_failed; }

    // Loads the package item at a "ui://" address.
    void LoadFromPackage(const std::string& itemURL);
    virtual void Dispose();
    bool IsDisposed() const { return m_disposed; }

protected:
    virtual void LoadExternal();
    virtual void FreeExternal(const std::shared_ptr<NTexture>& texture);
    // The outcome of LoadExternal, possibly frames later.
    void onExternalLoadSuccess(std::shared_ptr<NTexture> texture);
    void onExternalLoadFailed();

private:
    void ClearContent();
    std::string m_url;
    std::shared_ptr<NTexture> m_texture;
    bool m_external = false;
    bool m_failed = false;
    bool m_disposed = false;
};

}  // namespace engine::ui
