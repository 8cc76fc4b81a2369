#pragma once
#include <functional>

#include "engine/assets/AsyncOperation.h"
#include "engine/base/Object.h"

namespace engine {

class Asset;

// The load of one asset (AssetBundle::LoadAssetAsync, Resources::LoadAsync): done in the frame after
// the request, on the main thread.
class AssetBundleRequest : public AsyncOperation {
public:
    explicit AssetBundleRequest(std::function<Asset*()> load);
    // The asset, or null when absent, of another type, or unloaded since. An unfinished request
    // completes now.
    Asset* GetAsset();
    // Main thread: runs the load and finishes the request (once).
    void Complete();

private:
    std::function<Asset*()> m_load;
    Ref<Asset> m_asset;
};

// The load of one built-in resource (Resources::LoadAsync): the same request, under its own name
// for the scripts.
class ResourceRequest : public AssetBundleRequest {
public:
    using AssetBundleRequest::AssetBundleRequest;
};

}  // namespace engine
