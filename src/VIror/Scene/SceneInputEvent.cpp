// SceneInputEvent is header-only; this file holds its script registration. The handler owns the
// one payload it reuses, so scripts see it borrowed, and only during the dispatch.
#include "VIror/Scene/SceneInputEvent.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(SceneInputEvent) {
    using M = SceneInputEvent;
    engine::lua::Class<M>("VIror.SceneInputEvent")
        .Field("screenPos", &M::screenPos)
        .Field("hasMoved", &M::hasMoved)
        .Field("preventCameraMove", &M::preventCameraMove);
}

}  // namespace VIror
