#include "engine/physics2d/BoxCollider2D.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

namespace engine {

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

ENGINE_REGISTER(BoxCollider2D) {
    lua::Class<BoxCollider2D>("engine.BoxCollider2D").Base<Collider2D>()
        .Property("size", &BoxCollider2D::GetSize, &BoxCollider2D::SetSize);
}

}  // namespace engine
