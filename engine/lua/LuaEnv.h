#pragma once
// The Lua VM of the host. It opens the standard libraries, offers "cjson" to require, installs
// every registered class (engine types under the global `engine`, system classes under `VIror`)
// and loads modules only through the preload table and the host's loader: the file and C
// searchers are removed. Main thread only.
//
// Disposal: Dispose() refuses (throws) while a Lua call is on the stack. References made from Lua
// values (LuaFunction, LuaTable, delegates) are inert once the VM is gone.
#include <lua.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/lua/Register.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {

class LuaEnv {
public:
    // The host's module loader: given the module name in filepath, answers the chunk's bytes, or
    // nothing when it has no such module. It may rewrite filepath, which becomes the chunk name.
    using Loader = std::function<std::optional<std::string>(std::string& filepath)>;

    // alloc: the VM's allocator (tests pass one that fails); null: the C library's.
    // Throws engine::Error when the VM cannot be made.
    explicit LuaEnv(lua_Alloc alloc = nullptr, void* allocData = nullptr);
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    // Closes the VM. Throws engine::Error when called from inside a Lua call; the VM stays usable.
    void Dispose();
    bool IsDisposed() const { return m_vm->L == nullptr; }
    bool IsInCall() const { return m_vm->callDepth > 0; }
    // The raw state, for glue; null after disposal.
    lua_State* GetState() const { return m_vm->L; }
    static LuaEnv* FromState(lua_State* L);

    void SetLoader(Loader loader) { m_loader = std::move(loader); }
    const Loader& GetLoader() const { return m_loader; }

    // Runs text as a chunk named chunkName, with env (when given) as its environment. Script errors
    // come back as ScriptError. Nothing happens after disposal.
    void DoString(std::string_view text, const std::string& chunkName = "chunk", const LuaTable* env = nullptr);
    // The same, answering the chunk's first result.
    template <class R>
    R Eval(std::string_view text, const std::string& chunkName = "chunk");
    // Compiles text as a chunk named chunkName (in env when given) without running it. A syntax
    // error comes back as ScriptError. Empty after disposal.
    LuaFunction Load(std::string_view text, const std::string& chunkName, const LuaTable* env = nullptr);

    LuaTable Globals() const;
    LuaTable NewTable();
    template <class T>
    T GetGlobal(const std::string& name) const {
        return Globals().Get<T>(name);
    }
    template <class T>
    void SetGlobal(const std::string& name, const T& value) {
        Globals().Set(name, value);
    }
    void CollectGarbage();

    // Installs a class registered with OnRequest() (see Register.h) into the VM of L: its class
    // table under its path, as every VM gets the others. Throws ScriptError when out of memory.
    static void InstallClass(lua_State* L, const ClassInfo& cls);

private:
    std::shared_ptr<detail::VmHandle> m_vm;
    Loader m_loader;
    void Close();
    void LoadChunk(std::string_view text, const std::string& chunkName, const LuaTable* env, int nresults);
};

template <class R>
R LuaEnv::Eval(std::string_view text, const std::string& chunkName) {
    if (IsDisposed()) return R{};
    lua_State* L = m_vm->L;
    detail::CallScope scope(m_vm);
    const int top = lua_gettop(L);
    LoadChunk(text, chunkName, nullptr, 1);
    return detail::ReadTop<R>(L, top);
}

}  // namespace engine::lua
