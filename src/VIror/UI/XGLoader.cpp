/*
 * Resolves a loader's url in two stages: a package item found by name is shown through the package
 * path, and anything else becomes an asynchronous texture request whose callback wraps the result
 * and reports success or failure to the loader.
 */
#include "VIror/UI/XGLoader.h"

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/UI/UIManager.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UIPackage.h"

namespace VIror {

void XGLoader::onExternalLoadSuccess(std::shared_ptr<engine::ui::NTexture> texture) {
    Loader::onExternalLoadSuccess(std::move(texture));
    DispatchEvent("onTextureLoaded");
}

void XGLoader::LoadExternal() {
    const std::string url = GetUrl();
    // Only package hits are remembered; a url that no package holds is searched for again on each
    // load.
    if (auto it = mUrlCacheMap.find(url); it != mUrlCacheMap.end()) {
        LoadFromPackage(it->second);
        return;
    }
    for (const auto& pkg : engine::ui::UIPackage::GetPackages()) {
        if (!pkg->GetItemByName(url)) continue;
        const std::string itemURL = engine::ui::UIPackage::GetItemURL(pkg->GetName(), url);
        mUrlCacheMap[url] = itemURL;
        LoadFromPackage(itemURL);
        return;
    }
    // The request can outlive the loader, so the callback goes through this reference and checks
    // it first.
    engine::Ref<XGLoader> self(this);
    const std::string path = UIManager::Instance()->GetImagePath(url);
    AssetManager::Instance()->LoadAssetAsync(
        path,
        AssetsLoadCallback([self, url](const std::string& name, AssetObject* handle, const std::any&) {
            XGLoader* loader = self.Get();
            // Shown another url meanwhile: this image is stale; the cache drops its own reference.
            if (loader && !loader->IsDisposed() && loader->GetUrl() != url) return;
            engine::Texture2D* texture = handle ? handle->assetAs<engine::Texture2D>() : nullptr;
            if (!loader || loader->IsDisposed() || !texture) {
                XDebug::Log("OnAssetsLoad type is Not Sprite Name:{0}", name);
                if (loader && !loader->IsDisposed()) loader->onExternalLoadFailed();
                return;
            }
            // The claim is taken before the wrapper exists, and its release hook gives it back
            // with the generation noted here.
            handle->Retain();
            const uint32_t generation = handle->GetGeneration();
            auto wrapped = std::make_shared<engine::ui::NTexture>(texture);
            wrapped->onRelease = [handle, generation](engine::ui::NTexture*) { handle->Release(generation); };
            loader->onExternalLoadSuccess(std::move(wrapped));
        }),
        {}, engine::AssetType::Texture);
}

}  // namespace VIror
