/*
 * Estimates the time to walk a list of points by adding up segment times. WalkDuration picks where
 * to join the path, then feeds each segment the time elapsed so far, because the slowing depends
 * on it. A segment's base speed comes from the cell it starts in, even if it crosses others.
 */
#include "XGame/Actor/detail/WalkTime.h"

#include <limits>

#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/TilemapScene.h"
#include "XGame/Actor/detail/HomeCell.h"

namespace VIror::detail {

namespace {

constexpr float kInfinite = std::numeric_limits<float>::infinity();

float SegmentSpeed(const TilemapScene* scene, const SceneBlock* block, engine::Vector3 from, const WalkSpeeds& s) {
    if (s.roadspeed == 1.0f || !scene) return s.movespeed;
    const engine::Vector3Int cell = scene->LocalToCell(from);
    const int raw = block ? block->GetRawData(cell) : -1;
    if (raw == SceneBlock::DataBlockBuilding || raw == SceneBlock::DataBlockUnlockRegion)
        return s.movespeed * s.dynmicBlockspeed;
    return HomeIsRoad(scene, cell) ? s.movespeed * s.roadspeed : s.movespeed;
}

// The segment's seconds, or +infinity when it cannot be walked at a positive speed.
float SegmentTime(float c, float speed, float time, const WalkSpeeds& s) {
    if (c == 0.0f) return 0.0f;
    // Written as a negation so that a NaN speed also counts as unwalkable.
    if (!(speed > 0.0f)) return kInfinite;
    if (!(s.duration > 0.0f)) return c / speed;
    if (time < s.duration) {
        const auto slowed = [&](float t) {
            return speed * (1.0f - engine::Ease(s.easeType, t, s.duration, engine::kDefaultOvershoot, 0.0f) * s.threshold);
        };
        const float e = slowed(time);
        if (!(e > 0.0f)) return kInfinite;
        float d = c / e;
        // Refines the estimate by averaging the speeds at both ends. With speed 2, threshold 0.5,
        // duration 4, a linear ease and c = 4 at time 0, the first guess is 2 s, the end speed
        // 1.5, and the result 8 / 3.5, about 2.29 s. A guess ending past the duration is kept as
        // it is.
        if (time + d <= s.duration) {
            const float both = e + slowed(time + d);
            if (both > 0.0f) d = 2.0f * c / both;
        }
        return d;
    }
    const float full = (1.0f - s.threshold) * speed;
    return full > 0.0f ? c / full : kInfinite;
}

}  // namespace

float WalkDuration(const TilemapScene* scene, const SceneBlock* block, engine::Vector3 sPos,
                   const std::vector<engine::Vector3>& pathPosList, const WalkSpeeds& speeds) {
    if (pathPosList.empty()) return 0.0f;
    size_t nearest = 0;
    float best = kInfinite;
    for (size_t i = 0; i < pathPosList.size(); ++i) {
        const float dx = pathPosList[i].x - sPos.x, dy = pathPosList[i].y - sPos.y;
        const float d2 = dx * dx + dy * dy;
        // Strictly less, so of equally near points the earliest wins and more of the path is
        // walked. Only x and y count here.
        if (d2 < best) {
            best = d2;
            nearest = i;
        }
    }
    size_t first = nearest;
    // Already standing on the nearest point, the walk heads for the next; if it was the last, the
    // loop does not run and the result is 0.
    if (engine::Vector3::Distance(pathPosList[nearest], sPos) <= 0.0001f) ++first;
    float time = 0.0f;
    engine::Vector3 from = sPos;
    for (size_t i = first; i < pathPosList.size(); ++i) {
        const engine::Vector3 p = pathPosList[i];
        // Once one segment is infinite, the total stays infinite.
        time += SegmentTime(engine::Vector3::Distance(p, from), SegmentSpeed(scene, block, from, speeds), time, speeds);
        from = p;
    }
    return time;
}

}  // namespace VIror::detail
