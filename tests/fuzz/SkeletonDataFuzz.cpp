// The skeleton data asset over a valid bundle that also holds its atlas texture; a loaded skeleton
// is then posed, played on two tracks through events and completions, skinned and measured.
#include "Fuzz.h"
#include "common/BundleWriter.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Engine.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonDataAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    static const std::string png = [] {
        engine::Texture2D t(16, 16);
        const auto bytes = t.EncodeToPNG();
        return std::string(bytes.begin(), bytes.end());
    }();
    const std::string bundle = testing_support::WriteBundle(
        "fuzz/skeleton", {{"Assets/atlas.png", png, engine::AssetType::Texture},
                          {"Assets/s", fuzz::Text(data, size), engine::AssetType::SkeletonData}});
    engine::AssetBundle* b = engine::AssetBundle::LoadFromMemory(bundle, "fuzz/skeleton");
    if (!b) __builtin_trap();  // the bundle itself is valid
    if (auto* asset = b->LoadAsset<engine::SkeletonDataAsset>("Assets/s")) {
        const auto& sd = asset->GetSkeletonData();
        engine::Skeleton skeleton(sd);
        engine::AnimationState state(sd);
        for (const auto& skin : sd->skins) skeleton.SetSkin(skin);
        for (size_t i = 0; i < sd->animations.size() && i < 8; ++i) {
            state.SetAnimation(0, sd->animations[i].name, i % 2 == 0);
            state.AddAnimation(1, sd->animations[i].name, false, 0);
            for (int f = 0; f < 4; ++f) {
                state.Update(0.3f);
                skeleton.SetBonesToSetupPose();
                state.Apply(skeleton);
                skeleton.UpdateWorldTransform();
                (void)skeleton.GetBounds();
            }
        }
        state.ClearTracks();
    }
    b->Unload(true);
    engine::Engine::Shutdown();
    return 0;
}
