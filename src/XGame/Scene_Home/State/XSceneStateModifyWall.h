#pragma once
// The wall edit state: strokes of GameContext.WallTile on the wall layer, previewed on the
// "Dynamic" sorting layer with GameContext.PreviewWallTile (erasing: the road's
// PreviewRoadTile_Destory).
#include "XGame/Scene_Home/State/XSceneStateModifyLine.h"

namespace VIror {

class XSceneStateModifyWall : public XSceneStateModifyLine {
public:
    XSceneStateModifyWall();
    std::optional<std::map<int, bool>> GetWallPreViewList() const { return GetPreViewList(); }
};

}  // namespace VIror
