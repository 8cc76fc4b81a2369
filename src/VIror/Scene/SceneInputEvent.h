#pragma once
#include "engine/math/Vector.h"

namespace VIror {

// The payload of the scene touch events, one per handler, overwritten at every event: a listener
// copies what it needs during the dispatch.
class SceneInputEvent {
public:
    engine::Vector3 screenPos;       // pointer position in screen pixels (z 0)
    bool hasMoved = false;           // the press has made its first move step, or a pinch step ran
    bool preventCameraMove = false;  // set by a move listener to keep the camera still this step
};

}  // namespace VIror
