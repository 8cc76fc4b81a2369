// engine.Object: the ground type sits below the bridge, so the bridge registers it.
#include "engine/base/Object.h"
#include "engine/lua/Register.h"

namespace engine {

ENGINE_REGISTER(Object) {
    lua::Class<Object>("engine.Object")
        .Property("name", &Object::GetName, &Object::SetName)
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Static("Destroy", &Object::Destroy)
        .Static("DestroyImmediate", &Object::DestroyImmediate);
}

}  // namespace engine
