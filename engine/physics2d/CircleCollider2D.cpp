/*
 * Answers hit tests, closest points and bounds for a circle straight from its world centre and
 * radius. The circle's outline is empty, so it overrides each shape query that the base class
 * would answer from the outline.
 */
#include "engine/physics2d/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

namespace engine {

Vector2 CircleCollider2D::WorldCenter() const { return ToWorld({0, 0}); }

// The absolute values keep a mirrored scale from giving a negative radius: 0.5 under a scale of
// (2, -3) becomes 1.5.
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
    // At the exact centre no direction is nearest and r / m would divide by zero, so the rightmost
    // point is chosen.
    if (m <= 0.0f) return c + Vector2{r, 0};
    return c + d * (r / m);
}

Bounds CircleCollider2D::ShapeBounds() const {
    const Transform* t = GetTransform();
    const Vector2 c = WorldCenter();
    const float r = WorldRadius();
    return Bounds({c.x, c.y, t ? t->GetPosition().z : 0.0f}, {2 * r, 2 * r, 0});
}

ENGINE_REGISTER(CircleCollider2D) {
    lua::Class<CircleCollider2D>("engine.CircleCollider2D").Base<Collider2D>()
        .Property("radius", &CircleCollider2D::GetRadius, &CircleCollider2D::SetRadius);
}

}  // namespace engine
