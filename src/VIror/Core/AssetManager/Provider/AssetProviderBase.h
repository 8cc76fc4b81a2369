#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Core/AssetManager/AssetsLoadCallback.h"
#include "engine/assets/Asset.h"
#include "engine/base/Object.h"
#include "engine/scene/SceneManager.h"

namespace VIror {

// Where the asset cache gets assets from. The base claims nothing and never answers; subclasses
// override what they serve. Asynchronous results are queued with PushLoadedQueue and delivered in
// the provider's next Update, which the cache runs inside its own per-frame step, so a result never
// reaches the cache inside the call that asked for it. Main thread only.
class AssetProviderBase : public std::enable_shared_from_this<AssetProviderBase> {
public:
    // Completion of a provider load; obj is null on failure.
    using LoadCallback = std::function<void(const std::string& name, engine::Object* obj)>;

    // A queued result.
    struct AsyncObject {
        std::string path;
        LoadCallback callback;
        engine::Ref<engine::Object> result;
        void Clear();
    };

    AssetProviderBase() = default;
    virtual ~AssetProviderBase() = default;
    AssetProviderBase(const AssetProviderBase&) = delete;
    AssetProviderBase& operator=(const AssetProviderBase&) = delete;

    virtual void Initialize(bool clear);
    // Whether this provider serves path. The cache asks it for every path it routes.
    virtual bool FileExists(const std::string& path);
    virtual bool IsReady();
    // The loaded asset, or null. The asset stays owned by whatever the provider loaded it from.
    virtual engine::Object* LoadAsset(const std::string& path, engine::AssetType type);
    virtual void LoadAssetAsync(const std::string& path, LoadCallback callback, engine::AssetType type);
    // Preload of a bundle by bundle name; the callback gets (path, null) once it is in.
    virtual void LoadAssetBundleAsync(const std::string& path, LoadCallback callback, engine::AssetType type);
    // The cache let go of an asset this provider loaded from path (asset may be null or destroyed):
    // give back what that load claimed. The asset itself is not touched.
    virtual void UnloadAsset(const std::string& path, engine::Object* asset);
    // The engine's synchronous scene load of path in mode.
    virtual void LoadScene(const std::string& path, engine::LoadSceneMode mode);
    // Starts the engine's asynchronous scene load and calls the callback at once with the operation.
    virtual void LoadSceneAsync(const std::string& _assetName, engine::LoadSceneMode mode,
                                AssetsSceneLoadCallback _callFun);
    // Starts the engine's asynchronous unload of the scene and answers its operation.
    virtual std::shared_ptr<engine::AsyncOperation> UnLoadScene(engine::Scene* scene);
    // Delivers the results queued since the last step.
    virtual void Update();

    // Results waiting for delivery (queued and not yet delivered).
    size_t PendingCount() const { return _loadedList.size() + _loadedListTemp.size(); }

protected:
    // Queues a result for delivery at the next Update.
    void PushLoadedQueue(const std::string& path, engine::Object* result, LoadCallback callback);

    // The records are values in two lists that swap roles each step: once warm, queuing and
    // delivering allocate nothing (the lists keep their capacity).
    std::vector<AsyncObject> _loadedList;      // being delivered in the current step
    std::vector<AsyncObject> _loadedListTemp;  // queued since the last step
};

}  // namespace VIror
