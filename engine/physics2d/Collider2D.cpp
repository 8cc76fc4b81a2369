#include "engine/physics2d/Collider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/lua/Register.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/detail/Outline.h"

namespace engine {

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

std::vector<Vector2> Collider2D::ToWorld(const std::vector<Vector2>& local) const {
    std::vector<Vector2> out;
    out.reserve(local.size());
    for (auto p : local) out.push_back(ToWorld(p));
    return out;
}

Bounds Collider2D::GetBounds() const { return ShapeBounds(); }

bool Collider2D::OverlapShape(Vector2 p) const { return detail::InsidePolygon(WorldOutline(), p); }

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
