#pragma once
#include <vector>

#include "engine/physics2d/Collider2D.h"

namespace engine {

// A circle; under a non-uniform scale its radius scales by the larger of |x| and |y|.
class CircleCollider2D : public Collider2D {
public:
    const char* GetTypeName() const override { return "CircleCollider2D"; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) {
        m_radius = radius;
        ShapeChanged();
    }

protected:
    std::vector<Vector2> WorldOutline() const override { return {}; }
    bool OverlapShape(Vector2 p) const override;
    Vector2 ClosestOnShape(Vector2 p) const override;
    Bounds ShapeBounds() const override;

private:
    float m_radius = 0.5f;
    Vector2 WorldCenter() const;
    float WorldRadius() const;
};

}  // namespace engine
