/*
 * Hit-tests an open polyline by distance, with both the points and the tested position in world
 * space.
 */
#include "engine/physics2d/EdgeCollider2D.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/detail/Outline.h"

namespace engine {

std::vector<Vector2> EdgeCollider2D::WorldOutline() const { return ToWorld(m_points); }

bool EdgeCollider2D::OverlapShape(Vector2 p) const {
    const auto line = WorldOutline();
    if (line.empty()) return false;
    // HitMargin applies the same floor; the two must agree, or the hit rectangle could rule out a
    // point accepted here. The radius is compared in world units, so the object's scale does not
    // widen it.
    const float r = std::max(m_edgeRadius, 1e-4f);
    return (detail::ClosestOnOutline(line, p, false) - p).SqrMagnitude() <= r * r;
}

ENGINE_REGISTER(EdgeCollider2D) {
    lua::Class<EdgeCollider2D>("engine.EdgeCollider2D").Base<Collider2D>()
        .Property("points", [](EdgeCollider2D& c) { return c.GetPoints(); },
                  [](EdgeCollider2D& c, std::vector<Vector2> p) { c.SetPoints(std::move(p)); })
        .Property("edgeRadius", &EdgeCollider2D::GetEdgeRadius, &EdgeCollider2D::SetEdgeRadius);
}

}  // namespace engine
