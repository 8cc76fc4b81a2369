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
    void SetOffset(Vector2 offset) {
        m_offset = offset;
        ShapeChanged();
    }

    // Whether the world point lies inside the shape (on the edge counts as inside).
    bool OverlapPoint(Vector2 worldPoint) const;
    // The point of the shape nearest to the world point: the point itself when it is inside.
    Vector2 ClosestPoint(Vector2 worldPoint) const;
    // World axis-aligned bounds of the shape (z centre at the object's z, no depth).
    Bounds GetBounds() const;
    // A world rectangle (edges included) holding every point OverlapPoint may accept: the bounds
    // with a margin. Kept until the shape or the world placement changes, so hit queries over many
    // colliders can skip the far ones for the price of a compare.
    const Rect& GetHitRect() const;
    static bool InHitRect(const Rect& r, Vector2 p) {
        return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
    }
    void OnEnable() override { NoteShapeChange(); }
    void OnDisable() override { NoteShapeChange(); }
    void OnDestroy() override { NoteShapeChange(); }

protected:
    // The shape as a world-space outline (closed for areas, open for edges); circles answer none.
    virtual std::vector<Vector2> WorldOutline() const = 0;
    virtual bool IsArea() const { return true; }
    // Circles override these three.
    virtual bool OverlapShape(Vector2 p) const;
    virtual Vector2 ClosestOnShape(Vector2 p) const;
    virtual Bounds ShapeBounds() const;
    Vector2 ToWorld(Vector2 local) const;
    std::vector<Vector2> ToWorld(const std::vector<Vector2>& local) const;
    // The world point in the shape's own space (offset removed); false when the transform has
    // no inverse (a zero scale), which leaves no area to be inside.
    bool ToLocal(Vector2 world, Vector2& local) const;
    // Every setter of the shape calls this.
    void ShapeChanged() {
        ++m_shapeVersion;
        NoteShapeChange();
    }
    // A shape change, or the collider enabled, disabled or destroyed (which can change the first
    // live collider of an object): logs the object's transform in the placement log, so a cache
    // of many colliders' hit rectangles (see PlacementEpoch.h) files this one again.
    void NoteShapeChange() const;
    // How far past its bounds the shape reaches for hit tests (edges: their radius).
    virtual float HitMargin() const { return 0.0f; }

private:
    Vector2 m_offset;
    unsigned m_shapeVersion = 0;
    mutable Rect m_hitRect;
    mutable unsigned m_hitShapeVersion = ~0u;
    mutable unsigned m_hitWorldVersion = 0;
};

}  // namespace engine
