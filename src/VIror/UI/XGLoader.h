#pragma once
// The game's loader element: a url that is not a package address is first looked up as an item
// name in the loaded packages (remembered per loader), then loaded from the asset system as a
// texture through its image alias. The loaded texture keeps one claim on its handle until the
// toolkit lets go of it. A completion for a url the loader no longer shows is ignored and claims
// nothing. Main thread only.
#include <map>
#include <string>

#include "engine/ui/Loader.h"

namespace VIror {

class XGLoader : public engine::ui::Loader {
public:
    using Loader::Loader;
    const char* GetTypeName() const override { return "XGLoader"; }

    engine::ui::EventListener* GetTextureLoaded() { return GetEventListener("onTextureLoaded"); }
    void onExternalLoadSuccess(std::shared_ptr<engine::ui::NTexture> texture);
    void Dispose() override { Loader::Dispose(); }

    std::map<std::string, std::string> mUrlCacheMap;

protected:
    void LoadExternal() override;
};

}  // namespace VIror
