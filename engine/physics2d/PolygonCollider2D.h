#pragma once
#include <vector>

#include "engine/physics2d/Collider2D.h"

namespace engine {

// A closed polygon through its points (one path), even-odd filled.
class PolygonCollider2D : public Collider2D {
public:
    const char* GetTypeName() const override { return "PolygonCollider2D"; }
    const std::vector<Vector2>& GetPoints() const { return m_points; }
    void SetPoints(std::vector<Vector2> points) {
        m_points = std::move(points);
        ShapeChanged();
    }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }

protected:
    std::vector<Vector2> WorldOutline() const override;
    bool OverlapShape(Vector2 p) const override;

private:
    // A unit-ish pentagon, so a fresh collider has a shape.
    std::vector<Vector2> m_points{{0, 0.5f}, {0.48f, 0.15f}, {0.29f, -0.4f}, {-0.29f, -0.4f}, {-0.48f, 0.15f}};
};

}  // namespace engine
