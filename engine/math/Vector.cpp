// The vector types are header-only; this file holds their script registration.
#include "engine/math/Vector.h"

#include <cstdio>
#include <string>

#include "engine/lua/Register.h"

namespace engine {

namespace {
// Builds "name(a, b, ...)". Parts are doubles because a double holds each float and 32-bit int
// exactly. Integer callers must cast, since a braced list rejects the narrowing from int. %g keeps
// six significant digits, so 1234567 appears as 1.23457e+06.
template <class V>
std::string Format(const char* name, std::initializer_list<double> parts) {
    std::string s = std::string(name) + "(";
    bool first = true;
    for (double p : parts) {
        // The longest finite %g text, such as -1.79769e+308, has 13 characters.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", p);
        s += (first ? "" : ", ") + std::string(buf);
        first = false;
    }
    return s + ")";
}

// The arithmetic scripts use on float vectors: + and - of vectors, * and / by a number, unary -, ==.
template <class V>
lua::Class<V>& FloatVectorOperators(lua::Class<V>& cls) {
    // Lua passes the operands in written order, so the __mul and __div signatures describe vector
    // by number, with the vector on the left. The chain's result is returned so that each caller
    // can add its own __tostring.
    return cls.Meta("__add", [](const V& a, const V& b) { return a + b; })
        .Meta("__sub", [](const V& a, const V& b) { return a - b; })
        .Meta("__mul", [](const V& a, float s) { return a * s; })
        .Meta("__div", [](const V& a, float s) { return a / s; })
        .Meta("__unm", [](const V& a) { return -a; })
        .Meta("__eq", [](const V& a, const V& b) { return a == b; });
}
}  // namespace

ENGINE_REGISTER(Vector2) {
    using V = Vector2;
    // A named object is needed because FloatVectorOperators takes a non-const reference, which
    // cannot bind to a temporary.
    lua::ValueClass<V> cls("engine.Vector2");
    // The properties are computed from x and y by the bound getters, so they follow a field
    // change. Lerp does not clamp its factor.
    cls.Constructor<>()
        .Constructor<float, float>()
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Property("magnitude", &V::Magnitude)
        .Property("sqrMagnitude", &V::SqrMagnitude)
        .Property("normalized", &V::Normalized)
        .Static("Distance", &V::Distance)
        .Static("Dot", &V::Dot)
        .Static("Lerp", &V::Lerp);
    FloatVectorOperators(cls).Meta("__tostring", [](const V& v) { return Format<V>("Vector2", {v.x, v.y}); });
}

ENGINE_REGISTER(Vector3) {
    using V = Vector3;
    lua::ValueClass<V> cls("engine.Vector3");
    // The default of 0.0f agrees with the z default of the C++ constructor; keep the two equal.
    // zero and one are functions returning by value, so no common constant stands behind them.
    cls.Constructor<>()
        .Constructor<float, float, float>(lua::Defaults(0.0f))
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Field("z", &V::z)
        .Property("magnitude", &V::Magnitude)
        .Property("sqrMagnitude", &V::SqrMagnitude)
        .Property("normalized", &V::Normalized)
        .StaticProperty("zero", [] { return V::Zero(); })
        .StaticProperty("one", [] { return V::One(); })
        .Static("Distance", &V::Distance)
        .Static("Dot", &V::Dot)
        .Static("Cross", &V::Cross)
        .Static("Scale", &V::Scale)
        .Static("Lerp", &V::Lerp)
        .Static("MoveTowards", &V::MoveTowards);
    FloatVectorOperators(cls).Meta("__tostring", [](const V& v) { return Format<V>("Vector3", {v.x, v.y, v.z}); });
}

// Scripts get no scaling here because the C++ type has no operator for it. The operators are
// listed directly, since FloatVectorOperators also needs division and negation.
ENGINE_REGISTER(Vector2Int) {
    using V = Vector2Int;
    lua::ValueClass<V>("engine.Vector2Int")
        .Constructor<>()
        .Constructor<int, int>()
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Meta("__add", [](const V& a, const V& b) { return a + b; })
        .Meta("__sub", [](const V& a, const V& b) { return a - b; })
        .Meta("__eq", [](const V& a, const V& b) { return a == b; })
        .Meta("__tostring", [](const V& v) { return Format<V>("Vector2Int", {double(v.x), double(v.y)}); });
}

// Scaling takes an integer, so cells stay whole. FloorToInt is the bound way from a float position
// to its cell, and it rounds down for negative coordinates as well.
ENGINE_REGISTER(Vector3Int) {
    using V = Vector3Int;
    lua::ValueClass<V>("engine.Vector3Int")
        .Constructor<>()
        .Constructor<int, int, int>(lua::Defaults(0))
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Field("z", &V::z)
        .Static("FloorToInt", &V::FloorToInt)
        .Meta("__add", [](const V& a, const V& b) { return a + b; })
        .Meta("__sub", [](const V& a, const V& b) { return a - b; })
        .Meta("__mul", [](const V& a, int s) { return a * s; })
        .Meta("__eq", [](const V& a, const V& b) { return a == b; })
        .Meta("__tostring", [](const V& v) { return Format<V>("Vector3Int", {double(v.x), double(v.y), double(v.z)}); });
}

// Vector4 is an aggregate with no constructor of its own, so a lambda fills it with braces. It
// defines no arithmetic either, which leaves equality and text to bind.
ENGINE_REGISTER(Vector4) {
    using V = Vector4;
    lua::ValueClass<V>("engine.Vector4")
        .Constructor<>()
        .Constructor([](float x, float y, float z, float w) { return V{x, y, z, w}; })
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Field("z", &V::z)
        .Field("w", &V::w)
        .Meta("__eq", [](const V& a, const V& b) { return a == b; })
        .Meta("__tostring", [](const V& v) { return Format<V>("Vector4", {v.x, v.y, v.z, v.w}); });
}

}  // namespace engine
