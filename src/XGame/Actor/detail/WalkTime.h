#pragma once
// The walk-time estimate of a point list: speeds by the cell each segment starts on (road, building
// and unlock-region cells) and the eased slow-down of actor movement, without moving anything.
// Used only by src/XGame/Actor.
#include <vector>

#include "engine/math/Vector.h"
#include "engine/tween/Ease.h"

namespace VIror {

class SceneBlock;
class TilemapScene;

namespace detail {

struct WalkSpeeds {
    float movespeed = 1;
    float roadspeed = 1;
    float dynmicBlockspeed = 1;
    float threshold = 0;
    float duration = -1;
    engine::EaseType easeType = engine::EaseType::Linear;
};

// Seconds to walk pathPosList from sPos: from the list's point nearest to sPos (by x and y; the
// point itself is skipped when sPos stands on it). A zero-length segment takes 0 s; a segment
// that would need a speed of 0 or less (speed 0, or a slow-down taking all of it) makes the whole
// answer +infinity.
float WalkDuration(const TilemapScene* scene, const SceneBlock* block, engine::Vector3 sPos,
                   const std::vector<engine::Vector3>& pathPosList, const WalkSpeeds& speeds);

}  // namespace detail
}  // namespace VIror
