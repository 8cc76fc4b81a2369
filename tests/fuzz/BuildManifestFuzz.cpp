/*
 * Parses the input as a manifest and asks for the dependencies and hash of every bundle it lists;
 * an engine error is an accepted outcome.
 */
#include "Fuzz.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/base/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto manifest = engine::AssetBundleManifest::Parse("Android", fuzz::Text(data, size));
        for (const std::string& b : manifest->GetAllAssetBundles()) {
            (void)manifest->GetAllDependencies(b);
            (void)manifest->GetAssetBundleHash(b);
        }
    } catch (const engine::Error&) {
    }
    return 0;
}
