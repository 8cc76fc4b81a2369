// XSceneStateMoveGameObject is header-only; this file holds its script registration.
#include "XGame/Scene_Home/State/XSceneStateMoveGameObject.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(XSceneStateMoveGameObject) {
    engine::lua::Class<XSceneStateMoveGameObject>("VIror.XSceneStateMoveGameObject").Base<XSceneStateBase>().Constructor<>();
}

}  // namespace VIror
