#pragma once
// A circle set on components: a centre and a radius, all zero by default. Plain value.
#include "engine/math/Vector.h"

namespace VIror {

struct RangeCircle {
    engine::Vector2 center{};
    float radius = 0;
};

}  // namespace VIror
