/*
 * Runs a stored load function on the first call of GetAsset or Complete, and holds the result
 * through a Ref that GetAsset asks again on each call.
 */
#include "engine/assets/AssetBundleRequest.h"

#include "engine/lua/Register.h"

#include <utility>

#include "engine/assets/Asset.h"

namespace engine {

AssetBundleRequest::AssetBundleRequest(std::function<Asset*()> load) : m_load(std::move(load)) {}

Asset* AssetBundleRequest::GetAsset() {
    Complete();
    return m_asset.Get();
}

void AssetBundleRequest::Complete() {
    if (IsDone()) return;
    // Moved into a local so that whatever the function captured is released when this call ends,
    // not when the request dies.
    auto load = std::move(m_load);
    m_load = nullptr;
    m_asset = load ? load() : nullptr;
    Finish();
}

ENGINE_REGISTER(AssetBundleRequest) {
    lua::Class<AssetBundleRequest>("engine.AssetBundleRequest").Base<AsyncOperation>()
        .Property("asset", &AssetBundleRequest::GetAsset);
    lua::Class<ResourceRequest>("engine.ResourceRequest").Base<AsyncOperation>()
        .Property("asset", [](ResourceRequest& r) { return r.GetAsset(); });
}

}  // namespace engine
