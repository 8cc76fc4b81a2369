#pragma once
// Drags GameContext.MoveStateTarget, any scene object whose parent shares the grid's local
// space, cell by cell by its local position; posts no event.
#include "XGame/Scene_Home/State/XSceneStateMove.h"

namespace VIror {

class XSceneStateMoveGameObject : public XSceneStateMove {
public:
    XSceneStateMoveGameObject() : XSceneStateMove(false) {}
};

}  // namespace VIror
