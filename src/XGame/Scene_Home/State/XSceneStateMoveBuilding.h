#pragma once
// Drags GameContext.MoveStateTarget, a building, cell by cell; posts "BuildingMove" after each
// step and re-tests its placement preview.
#include "XGame/Scene_Home/State/XSceneStateMove.h"

namespace VIror {

class XSceneStateMoveBuilding : public XSceneStateMove {
public:
    XSceneStateMoveBuilding() : XSceneStateMove(true) {}
};

}  // namespace VIror
