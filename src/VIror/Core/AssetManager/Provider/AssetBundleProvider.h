#pragma once
#include <list>
#include <memory>
#include <string>

#include "VIror/Core/AssetManager/AssetBundleLoader.h"
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"
#include "engine/assets/Fwd.h"

namespace VIror {

// A provider that serves the asset cache from asset bundles through its bundle loader. Each asset it
// loads takes one claim on the asset's bundle (and through it on the bundle's dependencies), and
// UnloadAsset gives it back; a load that makes no asset gives its claim back at once.
//
// Subclasses name the manifests: LoadMainifest, called by Initialize, must start reading the build
// manifest and the resource manifest into bundleLoader (LoadMainfest, LoadResManifest); IsReady must
// answer false until the provider can serve loads (usually bundleLoader's IsReady). Create
// providers with std::make_shared: asynchronous completions hold the provider weakly.
class AssetBundleProvider : public AssetProviderBase {
public:
    AssetBundleProvider();
    ~AssetBundleProvider() override;

    const std::shared_ptr<AssetBundleLoader>& GetBundleLoader() const { return _bundleLoader; }

    void Initialize(bool clear) override;
    // True for every asset key listed in the resource manifest and every bundle name; exact text.
    bool FileExists(const std::string& path) override;
    engine::Object* LoadAsset(const std::string& path, engine::AssetType type) override;
    void LoadAssetAsync(const std::string& path, LoadCallback callback, engine::AssetType type) override;
    void LoadAssetBundleAsync(const std::string& path, LoadCallback callback, engine::AssetType type) override;
    void UnloadAsset(const std::string& path, engine::Object* asset) override;
    // The scene's bundle is claimed before the engine loads the scene and given back by UnLoadScene
    // (or at once when the engine could not load it).
    void LoadScene(const std::string& path, engine::LoadSceneMode mode) override;
    // The callback runs inside the bundle loader's step (or inside this call when the bundle is in).
    void LoadSceneAsync(const std::string& _assetName, engine::LoadSceneMode mode,
                        AssetsSceneLoadCallback _callFun) override;
    std::shared_ptr<engine::AsyncOperation> UnLoadScene(engine::Scene* scene) override;
    // Queued results first, then the bundle loader's step.
    void Update() override;

    virtual void LoadMainifest() = 0;

private:
    void OnBundleForAsset(const std::string& path, engine::AssetType type, const LoadCallback& callback,
                          engine::AssetBundle* bundle);

    struct PendingAsset {
        std::shared_ptr<engine::AssetBundleRequest> request;
        bool delivered = false;
    };

    std::shared_ptr<AssetBundleLoader> _bundleLoader;
    // Asset loads in flight, kept alive until their completion ran (then dropped in Update).
    std::list<PendingAsset> m_pendingAssets;
};

}  // namespace VIror
