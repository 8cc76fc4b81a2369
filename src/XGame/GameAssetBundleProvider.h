#pragma once
// The game's asset provider: a bundle provider whose loader reads the platform's build-manifest
// bundle ("Android", "iOS", "StandaloneOSX", "StandaloneWindows", "WebGL") and the resource manifest
// "Assets/Res/Manifest.json" in the bundle "res/manifest". On a platform without a build manifest
// nothing is read and the provider never becomes ready. Not offered to the scripts. Main thread.
#include <string>

#include "VIror/Core/AssetManager/Provider/AssetBundleProvider.h"
#include "engine/core/Application.h"

namespace VIror {

class GameAssetBundleProvider : public AssetBundleProvider {
public:
    static constexpr const char* ResManifestBundle = "res/manifest";
    static constexpr const char* ResManifestAsset = "Assets/Res/Manifest.json";

    // The build-manifest bundle of a platform; empty for a platform that has none.
    static std::string GetManifestName(engine::RuntimePlatform platform);

    // Reads both manifests: from files at once, or over HTTP in later frames in the browser build.
    void LoadMainifest() override;
    // True once both manifests were read.
    bool IsReady() override;
};

}  // namespace VIror
