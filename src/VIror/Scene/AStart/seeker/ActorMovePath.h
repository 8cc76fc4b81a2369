#pragma once
// Moves the two ends of a wanted walk off blocked cells along the straight grid line between them:
// a blocked start becomes the first free cell towards the end, a blocked end the last free cell
// found walking back from the end. Blocking is asked of a seeker wrapper. Only x and y of the
// cells take part. Internal: not offered to the scripts. Main thread only.
#include <memory>

#include "engine/math/Vector.h"

namespace VIror {

class ASeekerWarpper;

class ActorMovePath {
public:
    // Remembers the wrapper (weakly), moves a blocked `from` and then a blocked `to` where a free
    // cell is found, and answers whether the two cells then differ in x or y.
    static bool GetWalkablePos(engine::Vector3Int& from, engine::Vector3Int& to,
                               const std::shared_ptr<ASeekerWarpper>& seekerWrapper);
    // The first free cell on the line from `from` towards `to`, leaving out `from` and the cells
    // level with `to` on the line's major axis; false when there is none.
    static bool FirstNotBlock(engine::Vector3Int from, engine::Vector3Int to, engine::Vector3Int& firstNotBlock);
    // The same walk from `to` back towards `from`.
    static bool LastNotBlock(engine::Vector3Int from, engine::Vector3Int to, engine::Vector3Int& lastNotBlock);

    // Through the remembered wrapper; a cell counts as blocked once the wrapper is gone.
    static bool _IsBlock(engine::Vector3Int pos);
    static int MyAbs(int x);
    static int MySign(int x);

private:
    static bool LineWalk(engine::Vector3Int start, engine::Vector3Int end, engine::Vector3Int& found);
    static std::weak_ptr<ASeekerWarpper> s_seekerWrapper;
};

}  // namespace VIror
