#pragma once
// Userdata of registered classes on the Lua stack: making them (with identity), reading them back,
// and naming Lua values for error messages. The functions may raise a Lua memory error while
// pushing; they keep no C++ owner of their own across such a push.
#include <lua.hpp>

#include <cstddef>
#include <memory>
#include <string>

#include "engine/lua/Registry.h"

namespace engine::lua {

// Our userdata at idx, or null for any other value.
inline Box* ToBox(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA || lua_rawlen(L, idx) < sizeof(Box)) return nullptr;
    Box* box = static_cast<Box*>(lua_touserdata(L, idx));
    return box->magic == Box::Magic ? box : nullptr;
}

// The box of an engine object that was destroyed.
inline bool IsDead(const Box& box) {
    return box.kind == BoxKind::Engine && !static_cast<const HandleBox&>(box).life->object;
}

// The object in box as a pointer to target's C++ type; null when box's class is not a target.
void* CastBox(const Box& box, const ClassInfo* target);

// The object at idx as target's type. Throws ArgError naming the expected class when the value is
// something else, and "attempt to use a destroyed GameObject" when the engine object is gone.
// With allowNil, nil (and nothing) answers null.
void* CheckObject(lua_State* L, int idx, const ClassInfo* target, bool allowNil);
// 0: cannot pass; 1: nil for a pointer; 2: a derived class; 3: exactly target.
int ScoreObject(lua_State* L, int idx, const ClassInfo* target, bool allowNil);

// Pushes the userdata of an engine object: the same one every time for the same object (cached by
// instance id in a weak-valued table). The dynamic class is used when it is registered.
void PushEngineObject(lua_State* L, Object* object, const ClassInfo* staticClass);
// Plain objects are cached by address: while a userdata holds the object the address cannot be reused.
// Pushes the cached userdata of identity and answers true; a cached box of a base class of cls is
// given cls (and ptr) on the way.
bool PushCached(lua_State* L, const void* identity, const ClassInfo* cls, void* ptr);
// Records the userdata on top as identity's.
void CacheTop(lua_State* L, const void* identity);
// Pushes a new userdata of cls with an empty handle box (kind Engine, Shared or Borrowed). The caller
// fills it in: the box is already Lua's, so nothing leaks if a later push raises.
HandleBox* NewHandleBox(lua_State* L, const ClassInfo* cls, BoxKind kind);
// Pushes a new value box of cls (a Value class) without its metatable and answers where its value
// goes: the caller constructs the value there, then seals the box with SealValueBox. A copy that
// throws leaves a bare userdata whose collection runs no destructor over memory never built.
void* NewValueBox(lua_State* L, const ClassInfo* cls);
// Gives the value box on top its class's metatable (with the __gc of a value that has a destructor).
void SealValueBox(lua_State* L, const ClassInfo* cls);

// The cached userdata of identity, unless the object's generation moved on since it was pushed.
inline bool PushCachedCurrent(lua_State* L, const void* identity, const ClassInfo* cls, void* ptr) {
    if (!PushCached(L, identity, cls, ptr)) return false;
    if (!cls->generationOf || static_cast<HandleBox*>(ToBox(L, -1))->generation == cls->generationOf(ptr))
        return true;
    lua_pop(L, 1);
    return false;
}
template <class T>
void PushSharedObject(lua_State* L, const std::shared_ptr<T>& owner, void* ptr, const void* identity,
                      const ClassInfo* cls) {
    if (PushCachedCurrent(L, identity, cls, ptr)) return;
    HandleBox* box = NewHandleBox(L, cls, BoxKind::Shared);
    box->owner = owner;  // no Lua allocation between making the box and filling it
    box->ptr = ptr;
    if (cls->generationOf) box->generation = cls->generationOf(ptr);
    CacheTop(L, identity);
}
inline void PushBorrowedObject(lua_State* L, void* ptr, const void* identity, const ClassInfo* cls) {
    if (PushCachedCurrent(L, identity, cls, ptr)) return;
    HandleBox* box = NewHandleBox(L, cls, BoxKind::Borrowed);
    box->ptr = ptr;
    if (cls->generationOf) box->generation = cls->generationOf(ptr);
    CacheTop(L, identity);
}
// The generation recorded in the userdata at idx (see ClassInfo::generationOf); 0 for other values.
inline std::uint32_t GenerationAt(lua_State* L, int idx) {
    const Box* box = ToBox(L, idx);
    return box && box->kind != BoxKind::Value ? static_cast<const HandleBox*>(box)->generation : 0;
}

// The class of the class table at idx (engine.Transform), or null for any other value.
const ClassInfo* ClassOfTable(lua_State* L, int idx);

// Pushes the metatable of cls for this VM, building it the first time.
void PushMetatable(lua_State* L, const ClassInfo* cls);

// "nil", "number", "GameObject", "destroyed GameObject": what a value is, for error messages.
std::string DescribeValue(lua_State* L, int idx);

[[noreturn]] void ThrowNotRegistered(const char* cppName);

}  // namespace engine::lua
