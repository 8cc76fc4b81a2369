/*
 * Turns boxes on the Lua stack back into C++ pointers of a requested class, and rates or describes
 * values that may not fit. CheckObject and CastBox share CastFrom for the pointer conversion,
 * while ScoreObject only compares classes.
 */
#include "engine/lua/Stack.h"

#include <string>

#include "engine/base/Error.h"
#include "engine/lua/Trampoline.h"

namespace engine::lua {

namespace {

// Depth-first search that applies one upcast per step, since a base subobject may sit at a
// different address than the whole object. Null means target was not reached.
void* CastFrom(const ClassInfo* from, void* p, const ClassInfo* target) {
    if (from == target) return p;
    for (size_t i = 0; i < from->bases.size(); ++i)
        if (void* q = CastFrom(from->bases[i], from->upcasts[i](p), target)) return q;
    return nullptr;
}

}  // namespace

void* CastBox(const Box& box, const ClassInfo* target) {
    void* p = box.Ptr();
    if (box.cls == target) return p;
    return p ? CastFrom(box.cls, p, target) : nullptr;
}

std::string DescribeValue(lua_State* L, int idx) {
    if (Box* box = ToBox(L, idx)) return (IsDead(*box) ? "destroyed " : "") + box->cls->name;
    if (lua_type(L, idx) == LUA_TNONE) return "no value";
    return luaL_typename(L, idx);
}

void* CheckObject(lua_State* L, int idx, const ClassInfo* target, bool allowNil) {
    Box* box = ToBox(L, idx);
    if (!box) {
        // LUA_TNONE is -1 and LUA_TNIL is 0, so this accepts a missing argument as well as nil.
        if (allowNil && lua_type(L, idx) <= LUA_TNIL) return nullptr;
        throw ArgError(idx, target->name + " expected, got " + DescribeValue(L, idx));
    }
    // Tested before the class, so a destroyed object of the wrong class is reported as destroyed.
    if (IsDead(*box)) throw Error("attempt to use a destroyed " + box->cls->name);
    if (box->cls == target) return box->Ptr();
    void* p = box->cls->IsA(target) ? CastFrom(box->cls, box->Ptr(), target) : nullptr;
    if (!p) throw ArgError(idx, target->name + " expected, got " + DescribeValue(L, idx));
    return p;
}

// Liveness does not count here: a destroyed object scores by its class, and CheckObject is what
// rejects it.
int ScoreObject(lua_State* L, int idx, const ClassInfo* target, bool allowNil) {
    Box* box = ToBox(L, idx);
    if (!box) return allowNil && lua_type(L, idx) <= LUA_TNIL ? 1 : 0;
    if (box->cls == target) return 3;
    return box->cls->IsA(target) ? 2 : 0;
}

const ClassInfo* ClassOfTable(lua_State* L, int idx) {
    // lua_getmetatable pushes nothing when there is no metatable, so this early return leaves the
    // stack balanced.
    if (lua_type(L, idx) != LUA_TTABLE || !lua_getmetatable(L, idx)) return nullptr;
    lua_pushliteral(L, "__class");
    lua_rawget(L, -2);
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    // Removes the looked-up value and the metatable; cls is null if "__class" was absent.
    lua_pop(L, 2);
    return cls;
}

void ThrowNotRegistered(const char* cppName) {
    throw Error(std::string("C++ type ") + cppName + " is not registered with the Lua bridge");
}

}  // namespace engine::lua
