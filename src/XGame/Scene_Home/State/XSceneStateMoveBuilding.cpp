// XSceneStateMoveBuilding is header-only; this file holds its script registration.
#include "XGame/Scene_Home/State/XSceneStateMoveBuilding.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(XSceneStateMoveBuilding) {
    engine::lua::Class<XSceneStateMoveBuilding>("VIror.XSceneStateMoveBuilding").Base<XSceneStateBase>().Constructor<>();
}

}  // namespace VIror
