/*
 * Binds the shared line editing to the wall layer and registers it for the scripts, with no stroke
 * logic of its own.
 */
#include "XGame/Scene_Home/State/XSceneStateModifyWall.h"

#include "VIror/Core/GameContext.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/State/detail/PreviewListToLua.h"
#include "engine/lua/Register.h"

namespace VIror {

// The final true makes LiveLayer pick the wall bytes, and it must agree with WallTag, which
// selects the tilemap and the placement rule; otherwise tiles and data would belong to different
// layers.
XSceneStateModifyWall::XSceneStateModifyWall()
    : XSceneStateModifyLine({MainSceneMgr::WallTag, &GameContext::WallTile, &GameContext::PreviewWallTile, "Dynamic",
                             "OnTouchMove SceneContext.WallTile == null", true}) {}

ENGINE_REGISTER(XSceneStateModifyWall) {
    using S = XSceneStateModifyWall;
    engine::lua::Class<S>("VIror.XSceneStateModifyWall").Base<XSceneStateBase>()
        .Constructor<>()
        .Method("GetChangedIndexList", [](S& s) { return s.GetChangedIndexList(); })
        .Method("GetWallPreViewList", [](S& s, lua_State* L) { return detail::PreviewListToLua(L, s.GetWallPreViewList()); })
        .Method("ClearDirtyTileList", [](S& s) { s.ClearDirtyTileList(); });
}

}  // namespace VIror
