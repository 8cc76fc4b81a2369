// SceneEvent is header-only; this file holds its script registration (the event keys as constants).
#include "VIror/Scene/SceneEvent.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(SceneEvent) {
    using M = SceneEvent;
    // Two keys differ from their constant names: SceneTouchBegin holds "SceneStateTouchBegin" and
    // SceneTouchMove holds "SceneStateTouchMove". A script that listens by a literal string must
    // use the value, so going through these constants keeps both sides on the same key.
    engine::lua::Class<M>("VIror.SceneEvent")
        .Constant("SceneStateEnter", M::SceneStateEnter)
        .Constant("SceneStateLeave", M::SceneStateLeave)
        .Constant("SceneTouchBegin", M::SceneTouchBegin)
        .Constant("SceneTouchBeginMove", M::SceneTouchBeginMove)
        .Constant("SceneTouchMove", M::SceneTouchMove)
        .Constant("SceneTouchEnd", M::SceneTouchEnd)
        .Constant("SceneTouchCancel", M::SceneTouchCancel)
        .Constant("SceneTouchLongTouch", M::SceneTouchLongTouch)
        .Constant("BuildingMove", M::BuildingMove)
        .Constant("ModifyPreViewOnChange", M::ModifyPreViewOnChange)
        .Constant("ModifyTouchEnd", M::ModifyTouchEnd);
}

}  // namespace VIror
