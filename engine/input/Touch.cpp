/*
 * Registers Touch and TouchPhase for Lua under their engine names. The lists are written by hand,
 * so a new field or phase needs an entry here before scripts can use its name.
 */
#include "engine/input/Touch.h"

#include "engine/lua/Register.h"

namespace engine {

ENGINE_REGISTER(Touch) {
    lua::ValueClass<Touch>("engine.Touch")
        .Constructor<>()
        .Field("fingerId", &Touch::fingerId)
        .Field("phase", &Touch::phase)
        .Field("position", &Touch::position)
        .Field("deltaPosition", &Touch::deltaPosition)
        .Field("tapCount", &Touch::tapCount);
    // Enums cross to Lua as integers, so a phase read from a touch compares equal to these values.
    lua::Enum<TouchPhase>("engine.TouchPhase")
        .Value("Began", TouchPhase::Began)
        .Value("Moved", TouchPhase::Moved)
        .Value("Stationary", TouchPhase::Stationary)
        .Value("Ended", TouchPhase::Ended)
        .Value("Canceled", TouchPhase::Canceled);
}

}  // namespace engine
