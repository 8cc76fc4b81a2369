// Range is header-only; this file holds its script registration.
#include "VIror/Base/Range.h"
#include "VIror/Base/RangeCircle.h"
#include "VIror/Base/RangeInt.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(Range) {
    engine::lua::ValueClass<Range>("VIror.Range")
        .Constructor<>()
        .Constructor<float, float>()
        .Field("min", &Range::min)
        .Field("max", &Range::max);
}

// RangeInt and RangeCircle are header-only: their registrations live here, with Range's.
ENGINE_REGISTER(RangeInt) {
    engine::lua::ValueClass<RangeInt>("VIror.RangeInt")
        .Constructor<>()
        .Constructor<int, int>()
        .Field("min", &RangeInt::min)
        .Field("max", &RangeInt::max);
    engine::lua::ValueClass<RangeCircle>("VIror.RangeCircle")
        .Constructor<>()
        .Field("center", &RangeCircle::center)
        .Field("radius", &RangeCircle::radius);
}

}  // namespace VIror
