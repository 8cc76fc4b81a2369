#pragma once
// Masks by which touch queries select kinds of objects. A target declares one mask; a query for
// ALL matches every target, any other query only targets of exactly that mask.
namespace VIror {

struct SceneTouchMask {
    static constexpr int None = 0;
    static constexpr int Building = 1;
    static constexpr int SceneRegion = 2;
    static constexpr int Spine = 3;
    static constexpr int ALL = -1;

    static bool TouchMaskMatch(int targetMask, int queryMask) { return queryMask == ALL || queryMask == targetMask; }
};

}  // namespace VIror
