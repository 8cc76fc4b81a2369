#include "engine/assets/AssetBundleRequest.h"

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
    auto load = std::move(m_load);
    m_load = nullptr;
    m_asset = load ? load() : nullptr;
    Finish();
}

}  // namespace engine
