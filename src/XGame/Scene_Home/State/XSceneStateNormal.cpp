// XSceneStateNormal is header-only; this file holds its script registration.
#include "XGame/Scene_Home/State/XSceneStateNormal.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(XSceneStateNormal) {
    engine::lua::Class<XSceneStateNormal>("VIror.XSceneStateNormal").Base<XSceneStateBase>().Constructor<>();
}

}  // namespace VIror
