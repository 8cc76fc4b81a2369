/*
 * Lets scripts create an injection and read or set its name and object, going through the Ref for
 * the object.
 */
#include "VIror/Lua/Injection.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(Injection) {
    engine::lua::Class<Injection>("VIror.Injection")
        .Constructor<>()
        .Field("name", &Injection::name)
        .Property("value", [](const Injection* i) { return i->value.Get(); },
                  [](Injection* i, engine::GameObject* go) { i->value = go; });
}

}  // namespace VIror
