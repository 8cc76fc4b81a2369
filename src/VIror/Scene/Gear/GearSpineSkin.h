#pragma once
// Puts a named skin on a skeletal animation each time it is enabled. Errors go to the engine log as
// joined text. Main thread only.
#include <string>

#include "VIror/Scene/Gear/GearBase.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace VIror {

class GearSpineSkin : public GearBase {
public:
    const char* GetTypeName() const override { return "GearSpineSkin"; }

    engine::Ref<engine::SkeletonAnimation> _skeletonAnimation;
    std::string _skinName;

    // Nothing without a skeletal animation (or before it has a skeleton); a skin the skeleton's data
    // lacks is logged and the skin stays.
    void SetSkin(const std::string& skinName);
    void OnEnable() override { SetSkin(_skinName); }
};

}  // namespace VIror
