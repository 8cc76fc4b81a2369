#include "engine/lua/LuaRef.h"

#include "engine/lua/Convert.h"
#include "engine/lua/detail/Keys.h"

namespace engine::lua {

namespace detail {

VmHandle* HandleOf(lua_State* L) { return *static_cast<VmHandle**>(lua_getextraspace(L)); }

RefSlot::~RefSlot() {
    // A VM being closed frees its registry anyway, and may be running this from a finalizer.
    if (vm && vm->L && !vm->closing && ref != LUA_NOREF) luaL_unref(vm->L, LUA_REGISTRYINDEX, ref);
}

std::shared_ptr<VmHandle> SharedHandleOf(lua_State* L) { return HandleOf(L)->shared_from_this(); }

// Makes a slot for the value at idx; allocates in the VM (called under Protect).
std::shared_ptr<RefSlot> MakeSlot(lua_State* L, int idx, std::shared_ptr<RefSlot> slot) {
    slot->vm = SharedHandleOf(L);
    lua_pushvalue(L, idx);
    slot->ref = luaL_ref(L, LUA_REGISTRYINDEX);
    return slot;
}

}  // namespace detail

LuaValue LuaValue::FromStack(lua_State* L, int idx) {
    LuaValue v;
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) <= LUA_TNIL) return v;
    auto slot = std::make_shared<detail::RefSlot>();
    v.m_slot = detail::MakeSlot(L, idx, std::move(slot));
    return v;
}

LuaFunction LuaFunction::FromStack(lua_State* L, int idx) {
    LuaFunction f;
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) != LUA_TFUNCTION) return f;
    auto slot = std::make_shared<detail::RefSlot>();
    f.m_slot = slot;
    detail::MakeSlot(L, idx, slot);
    // The identity number of this function in this VM: the same every time the function is passed.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &detail::FunctionIdsKey);
    lua_pushvalue(L, idx);
    lua_Integer id;
    if (lua_rawget(L, -2) == LUA_TNUMBER) {
        id = lua_tointeger(L, -1);
        lua_pop(L, 1);
    } else {
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 0);  // the counter lives at [0]
        id = lua_tointeger(L, -1) + 1;
        lua_pop(L, 1);
        lua_pushinteger(L, id);
        lua_rawseti(L, -2, 0);
        lua_pushvalue(L, idx);
        lua_pushinteger(L, id);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    slot->key = (static_cast<std::uint64_t>(slot->vm->serial) << 40) | static_cast<std::uint64_t>(id);
    return f;
}

LuaTable LuaTable::FromStack(lua_State* L, int idx) {
    LuaTable t;
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) != LUA_TTABLE) return t;
    t.m_slot = detail::MakeSlot(L, idx, std::make_shared<detail::RefSlot>());
    return t;
}

void LuaValue::Push(lua_State* L) const {
    if (!IsAlive() || detail::HandleOf(L) != m_slot->vm.get()) return lua_pushnil(L);
    lua_rawgeti(L, LUA_REGISTRYINDEX, m_slot->ref);
}

int LuaValue::Type() const {
    lua_State* L = State();
    if (!L) return LUA_TNONE;
    const int t = lua_rawgeti(L, LUA_REGISTRYINDEX, m_slot->ref);
    lua_pop(L, 1);
    return t;
}

bool LuaValue::operator==(const LuaValue& o) const {
    if (m_slot == o.m_slot) return true;
    lua_State* L = State();
    if (!L || o.State() != L) return false;
    Push(L);
    o.Push(L);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

void LuaTable::SetMetatable(const LuaTable& metatable) const {
    lua_State* L = State();
    if (!L) return;
    Push(L);
    metatable.Push(L);
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
}

}  // namespace engine::lua
