/*
 * Tests hits on a polygon in its local space, while its outline is handed out in world space.
 */
#include "engine/physics2d/PolygonCollider2D.h"

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/detail/Outline.h"

namespace engine {

bool PolygonCollider2D::OverlapShape(Vector2 p) const {
    // A zero scale makes ToLocal fail, so a flattened polygon is never hit, not even on its
    // outline.
    Vector2 l;
    return ToLocal(p, l) && detail::InsidePolygon(m_points, l);
}

std::vector<Vector2> PolygonCollider2D::WorldOutline() const { return ToWorld(m_points); }

ENGINE_REGISTER(PolygonCollider2D) {
    lua::Class<PolygonCollider2D>("engine.PolygonCollider2D").Base<Collider2D>()
        .Property("points", [](PolygonCollider2D& c) { return c.GetPoints(); },
                  [](PolygonCollider2D& c, std::vector<Vector2> p) { c.SetPoints(std::move(p)); });
}

}  // namespace engine
