#pragma once
// 2D colliders for hit tests: shapes in the local space of their object, tested in world space
// through the object's transform (position, rotation and scale; x and y only). There is no
// simulation. A collider that is not active and enabled overlaps nothing and leaves points where
// they are. Main thread.
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"

namespace engine {

class Collider2D : public Behaviour {
public:
    const char* GetTypeName() const override { return "Collider2D"; }

    Vector2 GetOffset() const { return m_offset; }
    void SetOffset(Vector2 offset) { m_offset = offset; }

    // Whether the world point lies inside the shape (on the edge counts as inside).
    bool OverlapPoint(Vector2 worldPoint) const;
    // The point of the shape nearest to the world point: the point itself when it is inside.
    Vector2 ClosestPoint(Vector2 worldPoint) const;
    // World axis-aligned bounds of the shape (z centre at the object's z, no depth).
    Bounds GetBounds() const;

protected:
    // The shape as a world-space outline (closed for areas, open for edges); circles answer none.
    virtual std::vector<Vector2> WorldOutline() const = 0;
    virtual bool IsArea() const { return true; }
    // Circles override these three.
    virtual bool OverlapShape(Vector2 p) const;
    virtual Vector2 ClosestOnShape(Vector2 p) const;
    virtual Bounds ShapeBounds() const;
    Vector2 ToWorld(Vector2 local) const;
    // The world point in the shape's own space (offset removed); false when the transform has
    // no inverse (a zero scale), which leaves no area to be inside.
    bool ToLocal(Vector2 world, Vector2& local) const;

private:
    Vector2 m_offset;
};

// An axis-aligned rectangle (before the transform) of a size around the offset.
class BoxCollider2D : public Collider2D {
public:
    const char* GetTypeName() const override { return "BoxCollider2D"; }
    Vector2 GetSize() const { return m_size; }
    void SetSize(Vector2 size) { m_size = size; }

protected:
    std::vector<Vector2> WorldOutline() const override;
    bool OverlapShape(Vector2 p) const override;

private:
    Vector2 m_size{1, 1};
};

// A closed polygon through its points (one path), even-odd filled.
class PolygonCollider2D : public Collider2D {
public:
    const char* GetTypeName() const override { return "PolygonCollider2D"; }
    const std::vector<Vector2>& GetPoints() const { return m_points; }
    void SetPoints(std::vector<Vector2> points) { m_points = std::move(points); }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }

protected:
    std::vector<Vector2> WorldOutline() const override;
    bool OverlapShape(Vector2 p) const override;

private:
    // A unit-ish pentagon, so a fresh collider has a shape.
    std::vector<Vector2> m_points{{0, 0.5f}, {0.48f, 0.15f}, {0.29f, -0.4f}, {-0.29f, -0.4f}, {-0.48f, 0.15f}};
};

// A circle; under a non-uniform scale its radius scales by the larger of |x| and |y|.
class CircleCollider2D : public Collider2D {
public:
    const char* GetTypeName() const override { return "CircleCollider2D"; }
    float GetRadius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius; }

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

// An open polyline through its points. It encloses nothing, so OverlapPoint is true only on the
// line (within edgeRadius, or 1e-4 units).
class EdgeCollider2D : public Collider2D {
public:
    const char* GetTypeName() const override { return "EdgeCollider2D"; }
    // In the object's local space (the offset not applied).
    const std::vector<Vector2>& GetPoints() const { return m_points; }
    void SetPoints(std::vector<Vector2> points) { m_points = std::move(points); }
    int GetPointCount() const { return static_cast<int>(m_points.size()); }
    float GetEdgeRadius() const { return m_edgeRadius; }
    void SetEdgeRadius(float r) { m_edgeRadius = r; }

protected:
    std::vector<Vector2> WorldOutline() const override;
    bool IsArea() const override { return false; }
    bool OverlapShape(Vector2 p) const override;

private:
    std::vector<Vector2> m_points{{-0.5f, 0}, {0.5f, 0}};
    float m_edgeRadius = 0;
};

}  // namespace engine
