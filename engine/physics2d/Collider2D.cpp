/*
 * Gives colliders their shared point queries, bounds and cached hit rectangle. The public queries
 * check that the collider is active and then call virtual shape methods, whose defaults here work
 * on the world outline. A shape overrides those methods when it has a more direct answer. ToWorld
 * and ToLocal carry points between the shape's space and the world, adding or removing the offset.
 */
#include "engine/physics2d/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/lua/Register.h"
#include "engine/core/GameObject.h"
#include "engine/core/PlacementEpoch.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/detail/Outline.h"

namespace engine {

Vector2 Collider2D::ToWorld(Vector2 local) const {
    const Transform* t = GetTransform();
    // The offset is added before the transform, so it scales and rotates with the object.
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
    // A zero scale flattens the shape and has no inverse, so there is no local point to give.
    if (s.x == 0.0f || s.y == 0.0f) return false;
    // The transform's own z puts the point on the object's plane before it is mapped back.
    local = t->InverseTransformPoint({world.x, world.y, t->GetPosition().z}).XY() - m_offset;
    return true;
}

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
    if (!IsActiveAndEnabled()) return false;
    return OverlapShape(worldPoint);
}

Vector2 Collider2D::ClosestPoint(Vector2 worldPoint) const {
    if (!IsActiveAndEnabled()) return worldPoint;
    // A point inside an area is its own closest point; a shape without an area goes on to its
    // outline.
    if (IsArea() && OverlapShape(worldPoint)) return worldPoint;
    return ClosestOnShape(worldPoint);
}

std::vector<Vector2> Collider2D::ToWorld(const std::vector<Vector2>& local) const {
    std::vector<Vector2> out;
    out.reserve(local.size());
    for (auto p : local) out.push_back(ToWorld(p));
    return out;
}

Bounds Collider2D::GetBounds() const { return ShapeBounds(); }

void Collider2D::NoteShapeChange() const { NotePlacementChange(GetTransform()); }

const Rect& Collider2D::GetHitRect() const {
    const Transform* t = GetTransform();
    const unsigned world = t ? t->GetWorldVersion() : 0;
    // The rectangle is rebuilt only when the shape's or the transform's version has moved on, so
    // repeated hit tests reuse it.
    if (m_hitShapeVersion != m_shapeVersion || m_hitWorldVersion != world) {
        const Bounds b = ShapeBounds();
        const Vector3 mn = b.Min(), mx = b.Max();
        const Vector3 s = t ? t->GetLossyScale() : Vector3::One();
        // The shapes' own tolerances (1e-5 in local units for boxes, 1e-4 for edges) fit well
        // inside this margin.
        const float scale = std::max(std::fabs(s.x), std::fabs(s.y));
        // The padding grows with size and scale, so the rectangle does not reject a point that the
        // exact test would accept. A 1 by 1 shape at scale 1 gets 0.001 + 0.0002 + 0.0001 = 0.0013
        // on top of HitMargin.
        const float pad = HitMargin() + 1e-3f + 1e-4f * (mx.x - mn.x + mx.y - mn.y) + 1e-4f * scale;
        m_hitRect = Rect(mn.x - pad, mn.y - pad, mx.x - mn.x + 2 * pad, mx.y - mn.y + 2 * pad);
        m_hitShapeVersion = m_shapeVersion;
        m_hitWorldVersion = world;
    }
    return m_hitRect;
}

bool Collider2D::OverlapShape(Vector2 p) const { return detail::InsidePolygon(WorldOutline(), p); }

// IsArea tells the helper whether the outline encloses an area.
Vector2 Collider2D::ClosestOnShape(Vector2 p) const { return detail::ClosestOnOutline(WorldOutline(), p, IsArea()); }

Bounds Collider2D::ShapeBounds() const {
    const Transform* t = GetTransform();
    return detail::BoundsOf(WorldOutline(), t ? t->GetPosition().z : 0.0f);
}

ENGINE_REGISTER(Collider2D) {
    lua::Class<Collider2D>("engine.Collider2D").Base<Behaviour>()
        .Property("offset", &Collider2D::GetOffset, &Collider2D::SetOffset)
        .Property("bounds", &Collider2D::GetBounds)
        .Method("OverlapPoint", &Collider2D::OverlapPoint)
        .Method("ClosestPoint", &Collider2D::ClosestPoint);
}

}  // namespace engine
