// The asset factories over a valid bundle: the first input byte picks the asset kind, the rest are
// the asset's bytes. The bundle also holds a sprite, so tiles can name one.
#include "Fuzz.h"
#include "common/BundleWriter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/base/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::QuietEngine();
    const auto type = static_cast<engine::AssetType>(1 + data[0] % 14);
    const std::string bundle = testing_support::WriteBundle(
        "fuzz/assets", {{"Assets/s.sprite", R"({"rect": [0, 0, 10, 10]})", engine::AssetType::Sprite},
                        {"Assets/x", fuzz::Text(data + 1, size - 1), type}});
    engine::AssetBundle* b = engine::AssetBundle::LoadFromMemory(bundle, "fuzz/assets");
    if (!b) __builtin_trap();  // the bundle itself is valid
    (void)b->LoadAsset("Assets/x", type);
    b->Unload(true);
    engine::Engine::Shutdown();
    return 0;
}
