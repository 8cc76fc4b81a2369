#include "engine/lua/LuaRef.h"

#include "engine/base/MainThread.h"
#include "engine/lua/Convert.h"
#include "engine/lua/detail/Keys.h"

namespace engine::lua {

namespace detail {

VmHandle* HandleOf(lua_State* L) { return *static_cast<VmHandle**>(lua_getextraspace(L)); }

RefSlot::~RefSlot() {
    if (!vm || ref == LUA_NOREF) return;
    if (!engine::IsMainThread()) {
        std::lock_guard<std::mutex> lock(vm->pendingMutex);
        vm->pendingUnrefs.push_back(ref);
        return;
    }
    // A VM being closed frees its registry anyway, and may be running this from a finalizer.
    if (vm->L && !vm->closing) luaL_unref(vm->L, LUA_REGISTRYINDEX, ref);
}

void VmHandle::ReleasePending() {
    std::vector<int> refs;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        if (pendingUnrefs.empty()) return;
        refs.swap(pendingUnrefs);
    }
    for (int r : refs) luaL_unref(L, LUA_REGISTRYINDEX, r);  // never allocates
}

std::shared_ptr<VmHandle> SharedHandleOf(lua_State* L) { return HandleOf(L)->shared_from_this(); }

// A registry reference to the value at idx. Allocates in the VM, so it runs before any C++ owner
// of the caller exists (under Protect).
int RefValue(lua_State* L, int idx) {
    lua_pushvalue(L, idx);
    return luaL_ref(L, LUA_REGISTRYINDEX);
}

std::shared_ptr<RefSlot> MakeSlot(lua_State* L, int ref, std::uint64_t key) {
    auto slot = std::make_shared<RefSlot>();
    slot->vm = SharedHandleOf(L);
    slot->ref = ref;
    slot->key = key;
    return slot;
}

// The identity number of the function at idx in this VM: the same every time it is passed.
lua_Integer FunctionId(lua_State* L, int idx) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, &FunctionIdsKey);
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
    return id;
}

}  // namespace detail

// The Lua work (which may raise) comes first; the C++ slot is made once nothing can raise.
LuaValue LuaValue::FromStack(lua_State* L, int idx) {
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) <= LUA_TNIL) return LuaValue();
    const int ref = detail::RefValue(L, idx);
    LuaValue v;
    v.m_slot = detail::MakeSlot(L, ref, 0);
    return v;
}

LuaFunction LuaFunction::FromStack(lua_State* L, int idx) {
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) != LUA_TFUNCTION) return LuaFunction();
    const lua_Integer id = detail::FunctionId(L, idx);
    const int ref = detail::RefValue(L, idx);
    const std::uint64_t key =
        (static_cast<std::uint64_t>(detail::HandleOf(L)->serial) << 40) | static_cast<std::uint64_t>(id);
    LuaFunction f;
    f.m_slot = detail::MakeSlot(L, ref, key);
    return f;
}

LuaTable LuaTable::FromStack(lua_State* L, int idx) {
    idx = lua_absindex(L, idx);
    if (lua_type(L, idx) != LUA_TTABLE) return LuaTable();
    const int ref = detail::RefValue(L, idx);
    LuaTable t;
    t.m_slot = detail::MakeSlot(L, ref, 0);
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
