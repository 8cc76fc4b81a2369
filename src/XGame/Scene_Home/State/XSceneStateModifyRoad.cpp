/*
 * Configures the shared line editing for roads and exposes it to the scripts; strokes, path search
 * and writing all run in XSceneStateModifyLine.
 */
#include "XGame/Scene_Home/State/XSceneStateModifyRoad.h"

#include "VIror/Core/GameContext.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/State/detail/PreviewListToLua.h"
#include "engine/lua/Register.h"

namespace VIror {

// The brush and preview tile are passed as addresses of the GameContext references, so a tile
// chosen later is picked up without rebuilding the state.
XSceneStateModifyRoad::XSceneStateModifyRoad()
    : XSceneStateModifyLine({MainSceneMgr::RoadTag, &GameContext::RoadTile, &GameContext::PreviewRoadTile, "Floor",
                             "OnTouchMove SceneContext.RoadTile == null", false}) {}

ENGINE_REGISTER(XSceneStateModifyRoad) {
    using S = XSceneStateModifyRoad;
    engine::lua::Class<S>("VIror.XSceneStateModifyRoad").Base<XSceneStateBase>()
        .Constructor<>()
        .Method("GetChangedIndexList", [](S& s) { return s.GetChangedIndexList(); })
        .Method("GetRoadPreViewList", [](S& s, lua_State* L) { return detail::PreviewListToLua(L, s.GetRoadPreViewList()); })
        .Method("ClearDirtyTileList", [](S& s) { s.ClearDirtyTileList(); });
}

}  // namespace VIror
