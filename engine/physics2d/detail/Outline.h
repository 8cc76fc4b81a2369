#pragma once
// Geometry shared by the 2D colliders: outlines are world-space point lists, closed for areas.
#include <vector>

#include "engine/math/Geometry.h"

namespace engine::detail {

// The point of segment ab nearest to p.
Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b);
// Nearest point on the outline's segments (closed: the last point joins the first).
Vector2 ClosestOnOutline(const std::vector<Vector2>& pts, Vector2 p, bool closed);
// Even-odd rule; points on an edge count as inside.
bool InsidePolygon(const std::vector<Vector2>& pts, Vector2 p);
// Axis-aligned bounds of the points at depth z (no depth extent).
Bounds BoundsOf(const std::vector<Vector2>& pts, float z);

}  // namespace engine::detail
