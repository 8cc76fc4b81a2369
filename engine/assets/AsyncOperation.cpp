#include "engine/assets/AsyncOperation.h"

#include <utility>

#include "engine/assets/Asset.h"
#include "engine/core/Debug.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> handler) {
    if (!handler) return;
    if (m_done) {
        handler(*this);
        return;
    }
    m_handlers.push_back(std::move(handler));
}

std::shared_ptr<AsyncOperation> AsyncOperation::MakeDone() {
    struct Done : AsyncOperation {
        Done() { Finish(); }
    };
    return std::make_shared<Done>();
}

void AsyncOperation::Finish() {
    if (m_done) return;
    m_done = true;
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& h : handlers) {
        try {
            h(*this);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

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
