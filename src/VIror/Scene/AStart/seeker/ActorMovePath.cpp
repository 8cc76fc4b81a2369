/*
 * Walks a grid line with an integer error term and stops at the first free cell. GetWalkablePos
 * stores the wrapper that _IsBlock consults, so FirstNotBlock and LastNotBlock, when called
 * directly, answer for the wrapper of its latest call. Both are the same LineWalk with the ends
 * swapped.
 */
#include "VIror/Scene/AStart/seeker/ActorMovePath.h"

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"

namespace VIror {

std::weak_ptr<ASeekerWarpper> ActorMovePath::s_seekerWrapper;

// The absolute value of INT_MIN does not fit an int, so it is clamped to INT_MAX.
int ActorMovePath::MyAbs(int x) { return x == INT_MIN ? INT_MAX : std::abs(x); }

int ActorMovePath::MySign(int x) { return (x > 0) - (x < 0); }

bool ActorMovePath::_IsBlock(engine::Vector3Int pos) {
    const std::shared_ptr<ASeekerWarpper> w = s_seekerWrapper.lock();
    return !w || w->IsBlock(pos);
}

bool ActorMovePath::LineWalk(engine::Vector3Int start, engine::Vector3Int end, engine::Vector3Int& found) {
    // 64-bit differences: cells at opposite ends of int's range do not overflow.
    const int64_t dx = int64_t{end.x} - start.x, dy = int64_t{end.y} - start.y;
    const int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    const bool yMajor = 2 * adx < 2 * ady;
    // From (0, 0) to (4, 2) the error starts at -2, with 4 added per step and 8 taken off per side
    // step. The cells asked are (1, 0), (1, 1), (2, 1), (3, 1) and (3, 2).
    int64_t error = yMajor ? adx - ady : ady - adx;
    const int64_t minor2 = 2 * (yMajor ? adx : ady), major2 = 2 * (yMajor ? ady : adx);
    engine::Vector3Int cur = start;
    for (;;) {
        if (yMajor) cur.y += sy;
        else cur.x += sx;
        // Tested before the cell is asked, so equal start and end cells return false on the first
        // pass.
        if ((yMajor ? cur.y : cur.x) == (yMajor ? end.y : end.x)) return false;
        // An error of 0 means the line passes through a corner, so the cell beside it is skipped:
        // from (0, 0) to (3, 3) only (1, 1) and (2, 2) are asked.
        if (error != 0 && !_IsBlock(cur)) {
            found = cur;
            return true;
        }
        error += minor2;
        if (error > 0) {
            if (yMajor) cur.x += sx;
            else cur.y += sy;
            if (!_IsBlock(cur)) {
                found = cur;
                return true;
            }
            error -= major2;
        }
    }
}

bool ActorMovePath::FirstNotBlock(engine::Vector3Int from, engine::Vector3Int to, engine::Vector3Int& firstNotBlock) {
    return LineWalk(from, to, firstNotBlock);
}

bool ActorMovePath::LastNotBlock(engine::Vector3Int from, engine::Vector3Int to, engine::Vector3Int& lastNotBlock) {
    return LineWalk(to, from, lastNotBlock);
}

bool ActorMovePath::GetWalkablePos(engine::Vector3Int& from, engine::Vector3Int& to,
                                   const std::shared_ptr<ASeekerWarpper>& seekerWrapper) {
    s_seekerWrapper = seekerWrapper;
    engine::Vector3Int cell;
    if (_IsBlock(from) && FirstNotBlock(from, to, cell)) from = cell;
    // Walks back towards the start as already moved above. If no free cell is found, the end stays
    // where it was.
    if (_IsBlock(to) && LastNotBlock(from, to, cell)) to = cell;
    return from.x != to.x || from.y != to.y;
}

}  // namespace VIror
