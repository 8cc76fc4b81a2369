#include "engine/physics2d/Collider2D.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/GameObject.h"

namespace engine {

namespace {

Vector2 ClosestOnSegment(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a;
    const float len2 = ab.SqrMagnitude();
    if (len2 <= 0.0f) return a;
    const float t = std::clamp(Vector2::Dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Nearest point on the outline's segments (closed: the last point joins the first).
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

// Even-odd rule; points on an edge count as inside.
bool InsidePolygon(const std::vector<Vector2>& pts, Vector2 p) {
    const size_t n = pts.size();
    if (n < 3) return false;
    if ((ClosestOnOutline(pts, p, true) - p).SqrMagnitude() <= 1e-10f) return true;
    bool inside = false;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2 a = pts[i], b = pts[j];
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

}  // namespace

Vector2 Collider2D::ToWorld(Vector2 local) const {
    const Transform* t = GetTransform();
    const Vector3 l{local.x + m_offset.x, local.y + m_offset.y, 0};
    return t ? t->TransformPoint(l).XY() : l.XY();
}

bool Collider2D::ToLocal(Vector2 world, Vector2& local) const {
    const Transform* t = GetTransform();
    if (!t) {
        local = world - m_offset;
        return true;
    }
    const Vector3 s = t->GetLossyScale();
    if (s.x == 0.0f || s.y == 0.0f) return false;
    local = t->InverseTransformPoint({world.x, world.y, t->GetPosition().z}).XY() - m_offset;
    return true;
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    if (!IsActiveAndEnabled()) return false;
    return OverlapShape(worldPoint);
}

Vector2 Collider2D::ClosestPoint(Vector2 worldPoint) const {
    if (!IsActiveAndEnabled()) return worldPoint;
    if (IsArea() && OverlapShape(worldPoint)) return worldPoint;
    return ClosestOnShape(worldPoint);
}

Bounds Collider2D::GetBounds() const { return ShapeBounds(); }

bool Collider2D::OverlapShape(Vector2 p) const { return InsidePolygon(WorldOutline(), p); }

Vector2 Collider2D::ClosestOnShape(Vector2 p) const { return ClosestOnOutline(WorldOutline(), p, IsArea()); }

Bounds Collider2D::ShapeBounds() const {
    const Transform* t = GetTransform();
    return BoundsOf(WorldOutline(), t ? t->GetPosition().z : 0.0f);
}

std::vector<Vector2> BoxCollider2D::WorldOutline() const {
    const float hx = m_size.x * 0.5f, hy = m_size.y * 0.5f;
    return {ToWorld({-hx, -hy}), ToWorld({hx, -hy}), ToWorld({hx, hy}), ToWorld({-hx, hy})};
}

// Containment survives the affine map, so the test runs in the shape's own space: no outline
// is built for the common case of a hit test.
bool BoxCollider2D::OverlapShape(Vector2 p) const {
    Vector2 l;
    if (!ToLocal(p, l)) return false;
    constexpr float Eps = 1e-5f;
    return std::fabs(l.x) <= m_size.x * 0.5f + Eps && std::fabs(l.y) <= m_size.y * 0.5f + Eps;
}

bool PolygonCollider2D::OverlapShape(Vector2 p) const {
    Vector2 l;
    return ToLocal(p, l) && InsidePolygon(m_points, l);
}

std::vector<Vector2> PolygonCollider2D::WorldOutline() const {
    std::vector<Vector2> out;
    out.reserve(m_points.size());
    for (auto p : m_points) out.push_back(ToWorld(p));
    return out;
}

Vector2 CircleCollider2D::WorldCenter() const { return ToWorld({0, 0}); }

float CircleCollider2D::WorldRadius() const {
    const Transform* t = GetTransform();
    const Vector3 s = t ? t->GetLossyScale() : Vector3::One();
    return m_radius * std::max(std::fabs(s.x), std::fabs(s.y));
}

bool CircleCollider2D::OverlapShape(Vector2 p) const {
    const float r = WorldRadius();
    return (p - WorldCenter()).SqrMagnitude() <= r * r;
}

Vector2 CircleCollider2D::ClosestOnShape(Vector2 p) const {
    const Vector2 c = WorldCenter();
    const Vector2 d = p - c;
    const float m = d.Magnitude();
    const float r = WorldRadius();
    if (m <= 0.0f) return c + Vector2{r, 0};
    return c + d * (r / m);
}

Bounds CircleCollider2D::ShapeBounds() const {
    const Transform* t = GetTransform();
    const Vector2 c = WorldCenter();
    const float r = WorldRadius();
    return Bounds({c.x, c.y, t ? t->GetPosition().z : 0.0f}, {2 * r, 2 * r, 0});
}

std::vector<Vector2> EdgeCollider2D::WorldOutline() const {
    std::vector<Vector2> out;
    out.reserve(m_points.size());
    for (auto p : m_points) out.push_back(ToWorld(p));
    return out;
}

bool EdgeCollider2D::OverlapShape(Vector2 p) const {
    const auto line = WorldOutline();
    if (line.empty()) return false;
    const float r = std::max(m_edgeRadius, 1e-4f);
    return (ClosestOnOutline(line, p, false) - p).SqrMagnitude() <= r * r;
}

ENGINE_REGISTER(Collider2D) {
    lua::Class<Collider2D>("engine.Collider2D").Base<Behaviour>()
        .Property("offset", &Collider2D::GetOffset, &Collider2D::SetOffset)
        .Property("bounds", &Collider2D::GetBounds)
        .Method("OverlapPoint", &Collider2D::OverlapPoint)
        .Method("ClosestPoint", &Collider2D::ClosestPoint);
    lua::Class<BoxCollider2D>("engine.BoxCollider2D").Base<Collider2D>()
        .Property("size", &BoxCollider2D::GetSize, &BoxCollider2D::SetSize);
    lua::Class<PolygonCollider2D>("engine.PolygonCollider2D").Base<Collider2D>()
        .Property("points", [](PolygonCollider2D& c) { return c.GetPoints(); },
                  [](PolygonCollider2D& c, std::vector<Vector2> p) { c.SetPoints(std::move(p)); });
    lua::Class<CircleCollider2D>("engine.CircleCollider2D").Base<Collider2D>()
        .Property("radius", &CircleCollider2D::GetRadius, &CircleCollider2D::SetRadius);
    lua::Class<EdgeCollider2D>("engine.EdgeCollider2D").Base<Collider2D>()
        .Property("points", [](EdgeCollider2D& c) { return c.GetPoints(); },
                  [](EdgeCollider2D& c, std::vector<Vector2> p) { c.SetPoints(std::move(p)); })
        .Property("edgeRadius", &EdgeCollider2D::GetEdgeRadius, &EdgeCollider2D::SetEdgeRadius);
}

}  // namespace engine
