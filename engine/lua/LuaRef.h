#pragma once
// References from C++ to values living in a Lua VM. Each holds a registry reference shared by its
// copies and a handle on its VM: once the VM is disposed every reference is inert (pushes nil,
// calls do nothing and answer a default value). Used on the main thread; a copy may be destroyed
// on another thread (its registry slot is then released by the main thread later).
#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace engine::lua {

class LuaEnv;

namespace detail {

// What references know of their VM. L is null once the VM is gone.
struct VmHandle : std::enable_shared_from_this<VmHandle> {
    lua_State* L = nullptr;
    LuaEnv* env = nullptr;
    std::uint32_t serial = 0;  // distinguishes VMs, so keys of a disposed VM never meet a new one's
    int callDepth = 0;         // C++ -> Lua calls on the stack
    bool closing = false;
    bool closeWhenIdle = false;  // its LuaEnv went away during a call
    // References dropped on other threads (a callback destroyed by a worker), released by the
    // main thread at its next call into the VM.
    std::mutex pendingMutex;
    std::vector<int> pendingUnrefs;
    void ReleasePending();
};

VmHandle* HandleOf(lua_State* L);
std::shared_ptr<VmHandle> SharedHandleOf(lua_State* L);

struct RefSlot {
    std::shared_ptr<VmHandle> vm;
    int ref = LUA_NOREF;
    std::uint64_t key = 0;  // functions: the identity key
    ~RefSlot();
};

}  // namespace detail

// Any Lua value (an `object` parameter): handed back to Lua it is the very same value.
class LuaValue {
public:
    LuaValue() = default;
    // References the value at idx. Allocates in the VM: may raise a Lua memory error, so call it
    // with no C++ owner alive in between (Converter::Get does it under Protect).
    static LuaValue FromStack(lua_State* L, int idx);

    // Pushes the value (nil when empty, when the VM is gone or when L belongs to another VM).
    void Push(lua_State* L) const;
    bool IsNil() const { return !m_slot; }
    // LUA_TNIL, LUA_TTABLE, ...; LUA_TNONE when inert.
    int Type() const;
    bool IsAlive() const { return m_slot && m_slot->vm->L; }
    lua_State* State() const { return IsAlive() ? m_slot->vm->L : nullptr; }
    // Same VM and the same Lua value (raw equality).
    bool operator==(const LuaValue& o) const;

protected:
    std::shared_ptr<detail::RefSlot> m_slot;
};

// A Lua function. Copies made from the same Lua function (each time a script passes it) have the
// same Key(), which is what makes listener removal work.
class LuaFunction : public LuaValue {
public:
    LuaFunction() = default;
    static LuaFunction FromStack(lua_State* L, int idx);  // idx must hold a function
    // Unique per Lua function and VM; 0 when empty.
    std::uint64_t Key() const { return m_slot ? m_slot->key : 0; }
    bool operator==(const LuaFunction& o) const { return Key() == o.Key(); }

    // Calls the function under pcall; a Lua error becomes a ScriptError (message and traceback).
    // Does nothing and answers R{} when the VM is gone. Main thread only: a call from another
    // thread throws engine::Error. Defined in detail/CallImpl.h.
    template <class R = void, class... A>
    R Call(const A&... args) const;
};

// A Lua table (environment tables, option tables).
class LuaTable : public LuaValue {
public:
    LuaTable() = default;
    static LuaTable FromStack(lua_State* L, int idx);  // idx must hold a table
    // t[key] without metamethods. Defined in Convert.h.
    template <class T>
    T Get(const std::string& key) const;
    template <class T>
    void Set(const std::string& key, const T& value) const;
    // Lookup through metamethods (__index): what a script reading t.key sees.
    template <class T>
    T Read(const std::string& key) const;
    void SetMetatable(const LuaTable& metatable) const;
};

}  // namespace engine::lua
