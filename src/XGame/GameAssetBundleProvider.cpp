/*
 * Picks the build-manifest bundle for the running platform and has the bundle loader read it,
 * followed by the resource manifest; readiness is the loader's own answer.
 */
#include "XGame/GameAssetBundleProvider.h"

namespace VIror {

std::string GameAssetBundleProvider::GetManifestName(engine::RuntimePlatform platform) {
    using P = engine::RuntimePlatform;
    switch (platform) {
        case P::Android: return "Android";
        case P::IPhonePlayer: return "iOS";
        // The editor shares its desktop player's name, so both read the same bundle.
        case P::OSXPlayer:
        case P::OSXEditor: return "StandaloneOSX";
        case P::WindowsPlayer:
        case P::WindowsEditor: return "StandaloneWindows";
        case P::WebGLPlayer: return "WebGL";
        default: return "";
    }
}

void GameAssetBundleProvider::LoadMainifest() {
    const std::string name = GetManifestName(engine::Application::GetPlatform());
    GetBundleLoader()->LoadMainfest(name);  // an empty name reads nothing
    GetBundleLoader()->LoadResManifest(ResManifestBundle, ResManifestAsset);
}

bool GameAssetBundleProvider::IsReady() { return GetBundleLoader()->IsReady(); }

}  // namespace VIror
