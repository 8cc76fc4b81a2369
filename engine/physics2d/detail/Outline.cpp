/*
 * Stateless geometry on point lists: the nearest point on a segment is the base for the nearest
 * point on an outline, which in turn gives the polygon test its edge tolerance.
 */
#include "engine/physics2d/detail/Outline.h"

#include <algorithm>
#include <limits>

namespace engine::detail {

Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float len2 = ab.SqrMagnitude();
    // Coinciding ends would divide by zero below.
    if (len2 <= 0.0f) return a;
    // Clamping keeps the result between the ends: for a = (0, 0), b = (4, 0), p = (6, 3), t is 24
    // / 16 = 1.5, cut to 1, which gives b.
    const float t = std::clamp(Vector2::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

Vector2 ClosestOnOutline(const std::vector<Vector2>& pts, Vector2 p, bool closed) {
    if (pts.empty()) return p;
    if (pts.size() == 1) return pts[0];
    Vector2 best = pts[0];
    float bestD = std::numeric_limits<float>::max();
    const size_t n = pts.size(), segments = closed ? n : n - 1;
    for (size_t i = 0; i < segments; ++i) {
        const Vector2 q = ClosestOnSegment(p, pts[i], pts[(i + 1) % n]);
        const float d = (q - p).SqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = q;
        }
    }
    return best;
}

bool InsidePolygon(const std::vector<Vector2>& pts, Vector2 p) {
    const size_t n = pts.size();
    if (n < 3) return false;
    // The limit is a squared distance, so it stands for 1e-5 units.
    if ((ClosestOnOutline(pts, p, true) - p).SqrMagnitude() <= 1e-10f) return true;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 a = pts[i], b = pts[j];
        // The half-open test counts a vertex shared by two edges once, and skips horizontal edges,
        // so b.y - a.y is never zero below.
        if ((a.y > p.y) != (b.y > p.y)) {
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

Bounds BoundsOf(const std::vector<Vector2>& pts, float z) {
    if (pts.empty()) return Bounds({0, 0, z}, {});
    Vector2 mn = pts[0], mx = pts[0];
    for (auto p : pts) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    Bounds b;
    b.SetMinMax({mn.x, mn.y, z}, {mx.x, mx.y, z});
    return b;
}

}  // namespace engine::detail
