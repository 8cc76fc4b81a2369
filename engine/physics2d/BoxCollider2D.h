#pragma once
#include <vector>

#include "engine/physics2d/Collider2D.h"

namespace engine {

// An axis-aligned rectangle (before the transform) of a size around the offset.
class BoxCollider2D : public Collider2D {
public:
    const char* GetTypeName() const override { return "BoxCollider2D"; }
    Vector2 GetSize() const { return m_size; }
    void SetSize(Vector2 size) {
        m_size = size;
        ShapeChanged();
    }

protected:
    std::vector<Vector2> WorldOutline() const override;
    bool OverlapShape(Vector2 p) const override;

private:
    Vector2 m_size{1, 1};
};

}  // namespace engine
