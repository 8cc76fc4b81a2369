// Color is header-only; this file holds its script registration.
#include "engine/math/Color.h"

#include <cstdio>
#include <string>

#include "engine/lua/Register.h"

namespace engine {

// Only the scalar form of * is bound; the component-wise Color product of the header is left out.
// The named colours are bound as functions that build their value, not as shared objects.
ENGINE_REGISTER(Color) {
    // The default of 1.0f matches the alpha default of the C++ constructor, so change both
    // together.
    lua::ValueClass<Color>("engine.Color")
        .Constructor<>()
        .Constructor<float, float, float, float>(lua::Defaults(1.0f))
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .StaticProperty("white", [] { return Color::White(); })
        .StaticProperty("black", [] { return Color::Black(); })
        .StaticProperty("clear", [] { return Color::Clear(); })
        .Static("Lerp", &Color::Lerp)
        .Meta("__mul", [](const Color& c, float s) { return c * s; })
        .Meta("__add", [](const Color& a, const Color& b) { return a + b; })
        .Meta("__eq", [](const Color& a, const Color& b) { return a == b; })
        .Meta("__tostring", [](const Color& c) {
            // A float in %g takes at most 12 characters, so text and terminator need 62 bytes.
            char buf[96];
            std::snprintf(buf, sizeof buf, "Color(%g, %g, %g, %g)", c.r, c.g, c.b, c.a);
            return std::string(buf);
        });
}

}  // namespace engine
