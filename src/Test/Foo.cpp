/*
 * Sample methods that log a fixed line or return their argument unchanged; the registration marks
 * Foo as for documents only.
 */
#include "Test/Foo.h"

#include "engine/core/Debug.h"
#include "engine/lua/Register.h"

namespace VIror::Test {

void Foo::Test1() { engine::Debug::Log("Foo.Test1"); }

int FooExtension::GetNumber(Foo&, int n) { return n; }

void FooExtension::Test2(Foo&) { engine::Debug::Log("Foo.Test2"); }

ENGINE_REGISTER(Foo) {
    engine::lua::Class<Foo>("VIror.Test.Foo").DocumentsOnly();
}

}  // namespace VIror::Test
