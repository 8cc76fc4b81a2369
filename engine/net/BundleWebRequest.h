#pragma once
// A web request for a bundle: it downloads the bundle file (a URL, or a local package path as
// WebRequest reads it) on the web-request thread and makes the bundle from the received bytes on
// the main thread. Poll IsDone, then read the outcome and the bundle. Main thread only.
#include <memory>
#include <string>

#include "engine/assets/Fwd.h"
#include "engine/base/Object.h"
#include "engine/net/WebRequest.h"

namespace engine {

class BundleWebRequest {
public:
    // A GET of the bundle at url; call SendWebRequest to start it.
    static std::shared_ptr<BundleWebRequest> GetAssetBundle(std::string url);

    explicit BundleWebRequest(std::string url);
    BundleWebRequest(const BundleWebRequest&) = delete;
    BundleWebRequest& operator=(const BundleWebRequest&) = delete;

    // Starts the download; a second call does nothing.
    void SendWebRequest() { m_request.SendWebRequest(); }
    bool IsDone() const { return m_request.IsDone(); }
    bool IsNetworkError() const { return m_request.IsNetworkError(); }
    bool IsHttpError() const { return m_request.IsHttpError(); }
    // The transfer's error text; empty on success.
    const std::string& GetError() const { return m_request.GetError(); }
    const std::string& GetUrl() const { return m_request.GetUrl(); }

    // The bundle made from the downloaded bytes, the first call after a successful download; the
    // same bundle afterwards while it stays loaded. Null before the download is done, when it
    // failed, or when the bytes are no bundle (logged once by the bundle load, naming the URL).
    AssetBundle* GetAssetBundle();

    // Aborts a running download; a bundle already made stays loaded.
    void Dispose() { m_request.Dispose(); }

private:
    WebRequest m_request;
    bool m_made = false;
    Ref<AssetBundle> m_bundle;
};

}  // namespace engine
