#pragma once
#include <vector>

#include "engine/physics2d/Collider2D.h"

namespace engine {

// An open polyline through its points. It encloses nothing, so OverlapPoint is true only on the
// line (within edgeRadius, or 1e-4 units).
class EdgeCollider2D : public Collider2D {
public:
    const char* GetTypeName() const override { return "EdgeCollider2D"; }
    // In the object's local space (the offset not applied).
    const std::vector<Vector2>& GetPoints() const { return m_points; }
    void SetPoints(std::vector<Vector2> points) {
        m_points = std::move(points);
        ShapeChanged();
    }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    float GetEdgeRadius() const { return m_edgeRadius; }
    void SetEdgeRadius(float r) {
        m_edgeRadius = r;
        ShapeChanged();
    }

protected:
    std::vector<Vector2> WorldOutline() const override;
    bool IsArea() const override { return false; }
    bool OverlapShape(Vector2 p) const override;
    float HitMargin() const override { return m_edgeRadius > 1e-4f ? m_edgeRadius : 1e-4f; }

private:
    std::vector<Vector2> m_points{{-0.5f, 0}, {0.5f, 0}};
    float m_edgeRadius = 0;
};

}  // namespace engine
