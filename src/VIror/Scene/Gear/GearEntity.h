#pragma once
// One gear type of a GearActiveGroup with the scene objects it switches. The group binds itself as
// the entity's group when its list is first read. Plain class; main thread only.
#include <functional>
#include <string>
#include <vector>

#include "VIror/Render/SpriteFadeMgr.h"
#include "engine/core/GameObject.h"

namespace VIror {

class GearActiveGroup;

class GearEntity {
public:
    virtual ~GearEntity() = default;

    std::string gearType;
    std::vector<engine::Ref<engine::GameObject>> gameObjectList;
    engine::Ref<GearActiveGroup> group;

    // Activates or deactivates every listed object; a destroyed one is logged and skipped.
    void SetActive(bool active);
    // Fades in (then activates) or fades out (deactivated when the fade completes).
    virtual void SetActiveFade(bool active, SpriteFadeType fadeType, float fadeTime);
    // Takes every listed object that still exists out of the fade manager.
    void OnDisable();

    // Deactivates the object whose fade-out completed; made once for the class.
    static const SpriteFadeMgr::FadeCallback& FaceOutCallback();

private:
    std::string GroupName() const;
};

}  // namespace VIror
