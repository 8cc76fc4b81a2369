/*
 * Applies a skin by name to the skeleton of the referenced animation, looking the name up in the
 * skeleton's data before changing anything. Enabling the component runs it with _skinName, and Lua
 * can call it with another name, which is not stored.
 */
#include "VIror/Scene/Gear/GearSpineSkin.h"

#include "engine/core/Debug.h"
#include "engine/lua/Register.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace VIror {

void GearSpineSkin::SetSkin(const std::string& skinName) {
    engine::SkeletonAnimation* anim = _skeletonAnimation.Get();
    engine::Skeleton* skeleton = anim ? anim->GetSkeleton() : nullptr;
    if (!skeleton) return;
    // The lookup comes first so that an unknown name leads to the log line and leaves the current
    // skin untouched.
    if (skeleton->GetData().FindSkin(skinName)) {
        skeleton->SetSkin(std::string_view(skinName));
        return;
    }
    engine::Debug::LogError("GearSpineSkin skine:" + skinName + " skeleton:" + skeleton->GetData().name);
}

ENGINE_REGISTER(GearSpineSkin) {
    using G = GearSpineSkin;
    engine::lua::Class<G>("VIror.GearSpineSkin").Base<GearBase>()
        .Field("_skeletonAnimation", &G::_skeletonAnimation)
        .Field("_skinName", &G::_skinName)
        .Method("SetSkin", &G::SetSkin)
        .DocumentOnly({"_skeletonAnimation", "_skinName"});
}

}  // namespace VIror
