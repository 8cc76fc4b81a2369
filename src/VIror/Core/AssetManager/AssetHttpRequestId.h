#pragma once

namespace VIror {

// The request ids the asset system gives the HTTP client, which echoes them in its result data so
// that listeners of its events can tell the asset system's traffic apart. Other ids are the
// scripts' to choose.
enum class AssetHttpRequestId : int {
    BuildManifest = 1001,     // build manifest bundle (browser build)
    ResourceManifest = 1002,  // resource manifest bundle (browser build)
    AssetBundle = 1003,       // one asset bundle (browser build)
    TextFile = 1004,          // a text file read asynchronously (every platform)
};

}  // namespace VIror
