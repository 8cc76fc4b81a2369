#pragma once
// The road edit state: strokes of GameContext.RoadTile on the road layer, previewed on the
// "Floor" sorting layer with GameContext.PreviewRoadTile (erasing: PreviewRoadTile_Destory).
#include "XGame/Scene_Home/State/XSceneStateModifyLine.h"

namespace VIror {

class XSceneStateModifyRoad : public XSceneStateModifyLine {
public:
    XSceneStateModifyRoad();
    std::optional<std::map<int, bool>> GetRoadPreViewList() const { return GetPreViewList(); }
};

}  // namespace VIror
