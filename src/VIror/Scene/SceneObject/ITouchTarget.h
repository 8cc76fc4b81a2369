#pragma once
#include "engine/core/Fwd.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace VIror {

// An object that can be touched at a world point. Registered with a TilemapScene by the scripts.
// When the implementer is an engine object (a component), the scene holds it weakly: a destroyed
// target drops out of the registry.
class ITouchTarget {
public:
    virtual ~ITouchTarget() = default;
    // Whether the target is hit at the world point under the query mask.
    virtual bool GetTouchTarget(engine::Vector3 worldPos, int mask) = 0;
    // Sort key of the scene's point registry, lower first.
    virtual int GetTouchTargetSortIndex() = 0;
    // The object a query answers when this target is hit.
    virtual engine::GameObject* gameObject() const = 0;
    // A world rectangle outside which GetTouchTarget is false for any mask, and which stays right
    // until the target's object moves (its transform or one above it) or a collider of that
    // object changes, is enabled, disabled or destroyed; false when the target has none (it is
    // then asked at every query).
    virtual bool GetTouchHitRect(engine::Rect& worldRect) {
        (void)worldRect;
        return false;
    }
};

}  // namespace VIror
