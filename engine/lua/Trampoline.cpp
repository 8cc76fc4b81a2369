/*
 * Runs a C++ callback inside lua_pcall, handing it over as a light userdata, and turns a failed
 * call into LuaRaise with the error object left on top.
 */
#include "engine/lua/Trampoline.h"

namespace engine::lua::detail {

namespace {
struct ProtectedCallable {
    void (*fn)(void*);
    void* ctx;
};

int ProtectImpl(lua_State* L) {
    auto* callable = static_cast<ProtectedCallable*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    const int top = lua_gettop(L);
    callable->fn(callable->ctx);
    return lua_gettop(L) - top;  // the values pushed by fn (the moved arguments stay below)
}
}  // namespace

void ProtectedRun(lua_State* L, void (*fn)(void*), void* ctx, int args) {
    if (!lua_checkstack(L, 3)) throw std::runtime_error("Lua stack overflow");
    ProtectedCallable callable{fn, ctx};
    lua_pushcfunction(L, &Trampoline<&ProtectImpl>);
    // With args = 2 the stack goes from a b to function a b, then to function &callable a b.
    lua_insert(L, -(args + 1));
    lua_pushlightuserdata(L, &callable);
    lua_insert(L, -(args + 1));
    if (lua_pcall(L, args + 1, LUA_MULTRET, 0) != LUA_OK) throw LuaRaise{};
}

}  // namespace engine::lua::detail
