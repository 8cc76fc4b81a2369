/*
 * Creates and closes a Lua VM and runs text in it. The constructor runs SetupImpl under lua_pcall,
 * which fills the VM with libraries, bridge tables, module searchers, classes and enums. DoString
 * compiles and runs its text inside one ProtectedCall; on failure MessageHandler leaves a
 * traceback in the registry and ThrowCallError turns it into a ScriptError. The environment and
 * its references share a VmHandle with the state pointer, the call depth and the closing flags, so
 * an environment destroyed during a call leaves the closing to the outermost CallScope.
 */
#include "engine/lua/LuaEnv.h"

extern "C" {
#include <lua-cjson.h>
}

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/MainThread.h"
#include "engine/lua/detail/Keys.h"

namespace engine::lua {

namespace detail {
extern int (*const ConstructFunction)(lua_State*);
extern int (*const StaticIndexFunction)(lua_State*);
extern int (*const StaticNewIndexFunction)(lua_State*);
void PushOverloads(lua_State* L, const OverloadSet& set);
}  // namespace detail

namespace {

// Incremented before use, so the first VM gets 1. LuaFunction keys carry it above bit 40: function
// 3 of VM 1 has the key 2^40 + 3 = 1099511627779, distinct from the 0 of an empty function.
std::atomic<std::uint32_t> g_serial{0};

// Lua asks for a release with nsize 0, which realloc does not handle portably, hence the separate
// branch. A failed realloc answers null and leaves the old block intact, as Lua expects.
void* DefaultAlloc(void*, void* ptr, size_t, size_t nsize) {
    if (nsize == 0) {
        std::free(ptr);
        return nullptr;
    }
    return std::realloc(ptr, nsize);
}

// Reached only by a bug in the bridge (an unprotected raise): there is no safe way on.
int Panic(lua_State* L) {
    const char* msg = lua_tostring(L, -1);
    std::fprintf(stderr, "Lua panic: %s\n", msg ? msg : "(error object is not a string)");
    std::abort();
}

// Keeps the message and puts the traceback where ProtectedCall finds it.
int MessageHandler(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) {
        if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
            lua_replace(L, 1);
        } else {
            lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
            lua_replace(L, 1);
        }
    }
    // Drops leftovers, such as a __tostring result that was not a string, so that the message is
    // the one value below the traceback.
    lua_settop(L, 1);
    // The handler runs before the stack unwinds, so the failing calls are still visible; level 1
    // leaves the handler itself out.
    luaL_traceback(L, L, nullptr, 1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::TracebackKey);
    return 1;
}

struct CallJob {
    void (*push)(lua_State*, void*);
    void* ctx;
    int nargs;
    int nresults;
};

// Runs inside the pcall of ProtectedCall, so errors raised while pushing are caught as well. The
// job is read before the stack is cleared, and clearing makes lua_gettop() count nothing but
// results at the end.
int CallThunkImpl(lua_State* L) {
    auto* job = static_cast<CallJob*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    job->push(L, job->ctx);
    lua_call(L, job->nargs, job->nresults);
    return lua_gettop(L);
}

// The host's searcher: (name) -> loader, path | reason.
int SearcherImpl(lua_State* L) {
    const char* name = lua_tostring(L, 1);
    if (!name) throw Error("module name must be a string");
    LuaEnv* env = LuaEnv::FromState(L);
    if (!env || !env->GetLoader()) {
        lua_pushstring(L, "no host loader");
        return 1;
    }
    // The loader may rewrite path, so it gets a copy while name keeps what the script asked for.
    // From here on C++ objects own memory, and pushes that can raise go through Protect.
    std::string path = name;
    std::optional<std::string> bytes = env->GetLoader()(path);
    if (!bytes) {
        Protect(L, [&] { lua_pushfstring(L, "no module '%s' in the host loader", name); });
        return 1;
    }
    // The @ tells Lua that the rest is a file name, so messages read path:line.
    const std::string chunkName = "@" + path;
    const int status = luaL_loadbufferx(L, bytes->data(), bytes->size(), chunkName.c_str(), nullptr);
    if (status == LUA_ERRMEM) throw LuaRaise{};
    if (status != LUA_OK) {
        // The text is copied before the pop, after which Lua may collect the string.
        std::string message = lua_tostring(L, -1);
        lua_pop(L, 1);
        throw Error("error loading module '" + std::string(name) + "' from '" + path + "':\n\t" + message);
    }
    Protect(L, [&] { lua_pushlstring(L, path.data(), path.size()); });
    return 2;
}

int IsNullImpl(lua_State* L) {
    // A missing argument has type -1 and nil has 0, so one comparison covers both. Other values
    // count as null only when they are a box whose object is dead.
    if (lua_type(L, 1) <= LUA_TNIL) {
        lua_pushboolean(L, 1);
        return 1;
    }
    Box* box = ToBox(L, 1);
    lua_pushboolean(L, box && IsDead(*box));
    return 1;
}

// Table at path below the globals ("engine.Transform"), made where missing; pushed.
void PushPathTable(lua_State* L, const std::string& path) {
    lua_pushglobaltable(L);
    size_t start = 0;
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos) dot = path.size();
        lua_pushlstring(L, path.data() + start, dot - start);
        lua_pushvalue(L, -1);
        if (lua_rawget(L, -3) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushvalue(L, -2);
            lua_pushvalue(L, -2);
            lua_rawset(L, -5);
        }
        lua_remove(L, -2);  // the key
        lua_remove(L, -2);  // the parent
        start = dot + 1;
    }
}

// Static functions and constants of c and its bases onto the class table t (nearer classes win),
// so GameObject.Destroy reaches Object.Destroy. Recursive: nothing may own memory here.
void SetStatics(lua_State* L, int t, const ClassInfo* c) {
    for (const auto& [name, set] : c->statics) {
        if (lua_getfield(L, t, name.c_str()) == LUA_TNIL) {
            detail::PushOverloads(L, set);
            lua_setfield(L, t, name.c_str());
        }
        lua_pop(L, 1);
    }
    for (const auto& [name, push] : c->constants) {
        if (lua_getfield(L, t, name.c_str()) == LUA_TNIL) {
            push(L);
            lua_setfield(L, t, name.c_str());
        }
        lua_pop(L, 1);
    }
    for (const ClassInfo* base : c->bases) SetStatics(L, t, base);
}

void CollectStaticMembers(lua_State* L, int members, const ClassInfo* c) {
    for (const auto& [name, m] : c->staticMembers) {
        if (lua_getfield(L, members, name.c_str()) == LUA_TNIL) {
            // The pointer leads straight into staticMembers, so the registry's entries must stay
            // in place as long as the VM can use them.
            lua_pushlightuserdata(L, const_cast<Member*>(&m));
            lua_setfield(L, members, name.c_str());
        }
        lua_pop(L, 1);
    }
    for (const ClassInfo* base : c->bases) CollectStaticMembers(L, members, base);
}

void InstallClassTable(lua_State* L, const ClassInfo& cls) {
    PushPathTable(L, cls.path);
    const int t = lua_gettop(L);
    SetStatics(L, t, &cls);
    lua_createtable(L, 0, 6);  // the class table's metatable
    const int mt = t + 1;
    lua_pushstring(L, cls.name.c_str());
    lua_setfield(L, mt, "__name");
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
    lua_setfield(L, mt, "__class");  // lets glue find the class of a class table (GetComponent)
    lua_pushlightuserdata(L, const_cast<OverloadSet*>(&cls.constructors));
    lua_pushcclosure(L, detail::ConstructFunction, 1);
    lua_setfield(L, mt, "__call");
    lua_newtable(L);
    CollectStaticMembers(L, mt + 1, &cls);
    lua_pushvalue(L, mt + 1);
    lua_pushstring(L, cls.path.c_str());
    lua_pushcclosure(L, detail::StaticIndexFunction, 2);
    lua_setfield(L, mt, "__index");
    // The first closure took a copy of the members table; this one consumes the original, so both
    // share one table and nothing is left above the metatable.
    lua_pushstring(L, cls.path.c_str());
    lua_pushcclosure(L, detail::StaticNewIndexFunction, 2);
    lua_setfield(L, mt, "__newindex");
    lua_settop(L, mt);
    // The metatable goes on last, so that on a new table the lookups and stores of SetStatics do
    // not run into __index and __newindex.
    lua_setmetatable(L, t);
    lua_settop(L, t - 1);
}

int SetupImpl(lua_State* L) {
    luaL_openlibs(L);
    // Registry tables of the bridge.
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::CacheKey);
    // Weak keys let a function be collected although it has been given an id. The counter
    // FunctionId() keeps at [0] has an integer key, which is not collected.
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &detail::FunctionIdsKey);

    // Modules: preload (with cjson) and the host's searcher only.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, &luaopen_cjson);
    lua_setfield(L, -2, "cjson");
    lua_pop(L, 1);
    lua_getfield(L, -1, "searchers");
    lua_rawgeti(L, -1, 1);  // the preload searcher
    // A new table replaces package.searchers as a whole: slot 1 is the preload searcher taken from
    // the old one, slot 2 the host's.
    lua_createtable(L, 2, 0);
    lua_insert(L, -2);
    lua_rawseti(L, -2, 1);
    lua_pushcfunction(L, &Trampoline<&SearcherImpl>);
    lua_rawseti(L, -2, 2);
    lua_setfield(L, -3, "searchers");
    lua_pop(L, 2);

    const Registry& registry = Registry::Get();
    PushPathTable(L, "engine");
    lua_pushcfunction(L, &Trampoline<&IsNullImpl>);
    lua_setfield(L, -2, "IsNull");
    lua_pop(L, 1);
    PushPathTable(L, "VIror");
    lua_pop(L, 1);
    // Classes marked onRequest are skipped here and enter a VM through LuaEnv::InstallClass().
    for (const auto& cls : registry.Classes())
        if (!cls->onRequest) InstallClassTable(L, *cls);
    for (const auto& e : registry.Enums()) {
        PushPathTable(L, e.path);
        for (const auto& [name, value] : e.values) {
            lua_pushinteger(L, static_cast<lua_Integer>(value));
            lua_setfield(L, -2, name.c_str());
        }
        lua_pop(L, 1);
    }
    return 0;
}

}  // namespace

namespace detail {

CallScope::CallScope(const std::shared_ptr<VmHandle>& vm) : m_vm(vm) {
    ++m_vm->callDepth;
    // References dropped on other threads wait in the handle until a call like this one frees
    // their registry slots.
    if (m_vm->L && !m_vm->closing) m_vm->ReleasePending();
}

CallScope::~CallScope() {
    // Only the outermost scope may close the state, since enclosing calls still run on it. This
    // happens when the LuaEnv was destroyed during the call.
    if (--m_vm->callDepth == 0 && m_vm->closeWhenIdle && m_vm->L) {
        m_vm->closing = true;
        lua_close(m_vm->L);
        m_vm->L = nullptr;
        m_vm->closing = false;
    }
}

bool OnMainThread() { return engine::IsMainThread(); }

void ProtectedCall(lua_State* L, void (*push)(lua_State*, void*), void* ctx, int nargs, int nresults) {
    if (!lua_checkstack(L, nargs + 4)) throw ScriptError("Lua stack overflow", "");
    const int base = lua_gettop(L);
    CallJob job{push, ctx, nargs, nresults};
    lua_pushcfunction(L, &MessageHandler);
    lua_pushcfunction(L, &Trampoline<&CallThunkImpl>);
    lua_pushlightuserdata(L, &job);
    // With base 3 the handler sits at 4 and a single result at 5; removing the handler afterwards
    // moves the result down to 4, just above the caller's values.
    const int status = lua_pcall(L, 1, nresults, base + 1);
    if (status != LUA_OK) ThrowCallError(L, status, base);
    lua_remove(L, base + 1);
}

void PushMessageHandler(lua_State* L) { lua_pushcfunction(L, &MessageHandler); }

void ThrowCallError(lua_State* L, int status, int top) {
    std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "(error object is not a string)";
    std::string traceback;
    // Lua does not run the message handler for memory errors, so there is no traceback to fetch
    // for them.
    if (status != LUA_ERRMEM && lua_rawgetp(L, LUA_REGISTRYINDEX, &TracebackKey) == LUA_TSTRING)
        traceback = lua_tostring(L, -1);
    lua_settop(L, top);
    // Cleared so that a later error cannot pick up this traceback.
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &TracebackKey);
    throw ScriptError(std::move(message), std::move(traceback));
}

}  // namespace detail

LuaEnv::LuaEnv(lua_Alloc alloc, void* allocData) : m_vm(std::make_shared<detail::VmHandle>()) {
    lua_State* L = lua_newstate(alloc ? alloc : &DefaultAlloc, allocData);
    if (!L) throw Error("cannot create the Lua VM: not enough memory");
    lua_atpanic(L, &Panic);
    *static_cast<detail::VmHandle**>(lua_getextraspace(L)) = m_vm.get();
    // The handle has to be filled in before SetupImpl runs, because HandleOf() finds it through
    // the extra space. Lua copies that space into each new coroutine, so the lookup works there
    // too.
    m_vm->L = L;
    m_vm->env = this;
    m_vm->serial = ++g_serial;
    lua_pushcfunction(L, &Trampoline<&SetupImpl>);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
        std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error";
        // The destructor does not run when a constructor throws, so the state is closed by hand,
        // after the message has been copied out of it.
        Close();
        throw Error("cannot create the Lua VM: " + message);
    }
}

LuaEnv::~LuaEnv() {
    // From now on FromState() answers null, which code still running in the VM must expect, as
    // SearcherImpl does.
    m_vm->env = nullptr;
    if (!m_vm->L) return;
    if (m_vm->callDepth > 0) {
        m_vm->closeWhenIdle = true;  // the outermost call still uses the state; it closes it
        return;
    }
    Close();
}

void LuaEnv::Close() {
    // Finalizers run inside lua_close() and may destroy references; the flag keeps RefSlot from
    // calling luaL_unref on a state that is going away.
    m_vm->closing = true;
    lua_close(m_vm->L);
    m_vm->L = nullptr;
    m_vm->closing = false;
}

void LuaEnv::Dispose() {
    if (!m_vm->L) return;
    if (m_vm->callDepth > 0) throw Error("cannot dispose of the Lua VM from inside a Lua call");
    Close();
}

LuaEnv* LuaEnv::FromState(lua_State* L) { return detail::HandleOf(L)->env; }

namespace {
struct LoadCtx {
    std::string_view text;
    const std::string* chunkName;
    const LuaTable* env;
};
// Owns nothing, because lua_error() may jump past destructors. Mode "t" refuses precompiled
// chunks.
void PushLoaded(lua_State* L, void* p) {
    auto* c = static_cast<LoadCtx*>(p);
    if (luaL_loadbufferx(L, c->text.data(), c->text.size(), c->chunkName->c_str(), "t") != LUA_OK) lua_error(L);
    if (c->env && !c->env->IsNil()) {
        c->env->Push(L);
        // The first upvalue of a loaded chunk is its _ENV, so this swaps the globals it sees.
        // lua_setupvalue() pops the table only on success, hence the pop by hand otherwise.
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
}
}  // namespace

void LuaEnv::LoadChunk(std::string_view text, const std::string& chunkName, const LuaTable* env, int nresults) {
    LoadCtx ctx{text, &chunkName, env};
    detail::ProtectedCall(m_vm->L, &PushLoaded, &ctx, 0, nresults);
}

void LuaEnv::DoString(std::string_view text, const std::string& chunkName, const LuaTable* env) {
    if (IsDisposed()) return;
    lua_State* L = m_vm->L;
    // Declared before check and therefore destroyed after it: the scope may close the state that
    // check refers to.
    detail::CallScope scope(m_vm);
    StackCheck check(L);
    LoadChunk(text, chunkName, env, 0);
}

LuaFunction LuaEnv::Load(std::string_view text, const std::string& chunkName, const LuaTable* env) {
    if (IsDisposed()) return {};
    LoadCtx ctx{text, &chunkName, env};
    lua_State* L = m_vm->L;
    // The chunk is compiled and bound to env but not called, so each later call of the function
    // sees that same environment.
    return detail::PushAndRead<LuaFunction>(L, [&] { PushLoaded(L, &ctx); });
}

void LuaEnv::InstallClass(lua_State* L, const ClassInfo& cls) {
    const int top = lua_gettop(L);
    detail::HostProtect(L, [&] { InstallClassTable(L, cls); });
    lua_settop(L, top);
}

LuaTable LuaEnv::Globals() const {
    if (IsDisposed()) return {};
    lua_State* L = m_vm->L;
    return detail::PushAndRead<LuaTable>(L, [&] { lua_pushglobaltable(L); });
}

LuaTable LuaEnv::NewTable() {
    if (IsDisposed()) return {};
    lua_State* L = m_vm->L;
    return detail::PushAndRead<LuaTable>(L, [&] { lua_newtable(L); });
}

void LuaEnv::CollectGarbage() {
    if (!IsDisposed()) lua_gc(m_vm->L, LUA_GCCOLLECT);
}

}  // namespace engine::lua
