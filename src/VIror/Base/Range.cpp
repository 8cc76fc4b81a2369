// Range is header-only; this file holds its script registration.
#include "VIror/Base/Range.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(Range) {
    engine::lua::ValueClass<Range>("VIror.Range")
        .Constructor<>()
        .Constructor<float, float>()
        .Field("min", &Range::min)
        .Field("max", &Range::max);
}

}  // namespace VIror
