/*
 * Wraps a GET request and turns its downloaded bytes into an asset bundle lazily, on the first
 * GetAssetBundle call that finds the transfer finished and successful.
 */
#include "engine/net/BundleWebRequest.h"

#include "engine/assets/AssetBundle.h"

namespace engine {

std::shared_ptr<BundleWebRequest> BundleWebRequest::GetAssetBundle(std::string url) {
    return std::make_shared<BundleWebRequest>(std::move(url));
}

BundleWebRequest::BundleWebRequest(std::string url) : m_request(WebRequest::Method::Get, std::move(url)) {}

AssetBundle* BundleWebRequest::GetAssetBundle() {
    if (!m_made) {
        // m_made stays false here, so a caller that polls too early can ask again.
        if (!m_request.IsDone() || m_request.GetResult() != WebRequest::Result::Success) return nullptr;
        m_made = true;  // one attempt: a refused bundle is logged once
        m_bundle = AssetBundle::LoadFromMemory(m_request.GetDownloadHandler().GetData(), m_request.GetUrl());
    }
    return m_bundle.Get();
}

}  // namespace engine
