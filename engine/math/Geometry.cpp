// The geometry types are header-only; this file holds the script registration of the boxes.
#include "engine/math/Geometry.h"

#include "engine/lua/Register.h"

namespace engine {

// size, min and max are bound from const getters, so center and extents are the stored state that
// scripts work on. The two-vector constructor takes the full size, while the extents field is half
// of it: a size of 4 reads back as extents of 2.
ENGINE_REGISTER(Bounds) {
    lua::ValueClass<Bounds>("engine.Bounds")
        .Constructor<>()
        .Constructor<Vector3, Vector3>()
        .Field("center", &Bounds::center)
        .Field("extents", &Bounds::extents)
        .Property("size", &Bounds::Size)
        .Property("min", &Bounds::Min)
        .Property("max", &Bounds::Max)
        .Method("Contains", &Bounds::Contains)
        .Method("Intersects", &Bounds::Intersects)
        .Meta("__eq", [](const Bounds& a, const Bounds& b) { return a == b; });
}

// The edges are computed from the four fields by the bound getters, so they follow a change to x
// or width at the next read.
ENGINE_REGISTER(Rect) {
    lua::ValueClass<Rect>("engine.Rect")
        .Constructor<>()
        .Constructor<float, float, float, float>()
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .Property("xMin", &Rect::xMin)
        .Property("yMin", &Rect::yMin)
        .Property("xMax", &Rect::xMax)
        .Property("yMax", &Rect::yMax)
        .Method("Contains", &Rect::Contains)
        .Method("Overlaps", &Rect::Overlaps)
        .Meta("__eq", [](const Rect& a, const Rect& b) { return a == b; });
}

// Both constructors with arguments take position and then size, not min and max corners. The
// integers (1, 0, 0, 2, 1, 1) give xMin 1 and xMax 3, and cell 3 is already outside.
ENGINE_REGISTER(BoundsInt) {
    lua::ValueClass<BoundsInt>("engine.BoundsInt")
        .Constructor<>()
        .Constructor<Vector3Int, Vector3Int>()
        .Constructor<int, int, int, int, int, int>()
        .Field("position", &BoundsInt::position)
        .Field("size", &BoundsInt::size)
        .Property("xMin", &BoundsInt::xMin)
        .Property("yMin", &BoundsInt::yMin)
        .Property("zMin", &BoundsInt::zMin)
        .Property("xMax", &BoundsInt::xMax)
        .Property("yMax", &BoundsInt::yMax)
        .Property("zMax", &BoundsInt::zMax)
        .Property("min", &BoundsInt::Min)
        .Property("max", &BoundsInt::Max)
        .Method("Contains", &BoundsInt::Contains)
        .Meta("__eq", [](const BoundsInt& a, const BoundsInt& b) { return a == b; });
}

}  // namespace engine
