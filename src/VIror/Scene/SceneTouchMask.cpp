// SceneTouchMask is header-only; this file holds its script registration.
#include "VIror/Scene/SceneTouchMask.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(SceneTouchMask) {
    using M = SceneTouchMask;
    engine::lua::Class<M>("VIror.SceneTouchMask")
        .Constant("None", M::None)
        .Constant("Building", M::Building)
        .Constant("SceneRegion", M::SceneRegion)
        .Constant("Spine", M::Spine)
        .Constant("ALL", M::ALL);
}

}  // namespace VIror
