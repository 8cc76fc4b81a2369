#pragma once
// Calls from C++ into Lua, and the templates of LuaRef.h that need the converters.
#include <optional>
#include <tuple>

#include "engine/lua/Convert.h"

namespace engine::lua::detail {

bool OnMainThread();

// Counts a C++ -> Lua call for the whole of its scope (results included): a VM disposed of by
// its owner meanwhile is closed when the outermost call ends.
class CallScope {
public:
    explicit CallScope(const std::shared_ptr<VmHandle>& vm);
    ~CallScope();
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    std::shared_ptr<VmHandle> m_vm;
};

// Under lua_pcall with a traceback handler: push(L, ctx) pushes a function and nargs arguments,
// which is then called for nresults results (left on the stack). A Lua error becomes a ScriptError
// with message and traceback; push may itself raise (a load error, out of memory).
void ProtectedCall(lua_State* L, void (*push)(lua_State*, void*), void* ctx, int nargs, int nresults);
// Pushes the message handler ProtectedCall calls under (it keeps the traceback for ThrowCallError).
void PushMessageHandler(lua_State* L);
// After a lua_pcall under that handler failed with status: throws the ScriptError of the error on
// top, with its traceback, once the stack is put back to top.
[[noreturn]] void ThrowCallError(lua_State* L, int status, int top);

// Puts the stack back to top when it goes, after the result was read from it.
struct StackRestore {
    lua_State* L;
    int top;
    StackRestore(lua_State* l, int t) : L(l), top(t) {}
    ~StackRestore() { lua_settop(L, top); }
};

// Runs f (which pushes) under Protect; a Lua error becomes a ScriptError. For host-side code.
template <class F>
void HostProtect(lua_State* L, F&& f) {
    const int top = lua_gettop(L);
    try {
        Protect(L, std::forward<F>(f));
    } catch (const LuaRaise&) {
        std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error";
        lua_settop(L, top);
        throw ScriptError(std::move(message), "");
    }
}

template <class R>
R ReadResult(lua_State* L, int idx) {
    try {
        return Converter<std::remove_cvref_t<R>>::Get(L, idx);
    } catch (const ArgError& e) {
        throw ScriptError(std::string("bad result: ") + e.what(), "");
    } catch (const LuaRaise&) {
        std::string message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "error";
        throw ScriptError(std::move(message), "");
    }
}

// The value on top as R, read after a call or push that began at stack height top; the stack is put
// back to top afterwards.
template <class R>
R ReadTop(lua_State* L, int top) {
    StackRestore restore(L, top);
    return ReadResult<R>(L, -1);
}

// Pushes one value with push (under HostProtect) and answers it as R, leaving the stack as it was.
template <class R, class F>
R PushAndRead(lua_State* L, F&& push) {
    const int top = lua_gettop(L);
    HostProtect(L, std::forward<F>(push));
    return ReadTop<R>(L, top);
}

}  // namespace engine::lua::detail

namespace engine::lua {

template <class R, class... A>
R LuaFunction::Call(const A&... args) const {
    if (!IsAlive() || m_slot->vm->closing) {
        if constexpr (std::is_void_v<R>) return;
        else return R{};
    }
    if (!detail::OnMainThread()) throw Error("a Lua function may only be called on the main thread");
    lua_State* L = m_slot->vm->L;
    detail::CallScope scope(m_slot->vm);
    StackCheck check(L);
    const int top = lua_gettop(L);
    struct Ctx {
        const LuaFunction* self;
        std::tuple<const A&...> args;
    } ctx{this, std::tuple<const A&...>(args...)};
    auto push = [](lua_State* S, void* p) {
        auto* c = static_cast<Ctx*>(p);
        c->self->Push(S);
        std::apply([S](const auto&... a) { (Converter<std::decay_t<decltype(a)>>::Push(S, a), ...); }, c->args);
    };
    constexpr int N = std::is_void_v<R> ? 0 : 1;
    detail::ProtectedCall(L, push, &ctx, static_cast<int>(sizeof...(A)), N);
    if constexpr (std::is_void_v<R>) {
        lua_settop(L, top);
    } else {
        return detail::ReadTop<R>(L, top);
    }
}

// Calls a std::function many times in a row with the same first argument (a search asking its
// weight function about each cell). When the function was made from a Lua function, the message
// handler, the function and the first argument are pushed once, for the life of this object, and
// each call is one protected call that allocates nothing (the other arguments are numbers and the
// like); results and errors are those of LuaFunction::Call. Any other function is simply called.
// Lives in one C++ scope on the main thread and keeps its three values on the Lua stack until it
// goes, so the stack is back as it was afterwards.
template <class Sig>
class RepeatCall;
template <class R, class First, class... Rest>
class RepeatCall<R(First, Rest...)> {
public:
    using Function = std::function<R(First, Rest...)>;
    using FirstValue = std::remove_cvref_t<First>;

    RepeatCall(const Function& f, const FirstValue& first) : m_f(f), m_first(first) {
        constexpr bool pushesAllocate = (Converter<std::remove_cvref_t<Rest>>::Allocates || ...);
        const auto* call = f.template target<detail::LuaCall<R(First, Rest...)>>();
        if (pushesAllocate || !call || !call->function.IsAlive() || !detail::OnMainThread()) return;
        lua_State* L = call->function.State();
        if (detail::HandleOf(L)->closing || !lua_checkstack(L, 4 + static_cast<int>(sizeof...(Rest)))) return;
        m_scope.emplace(detail::SharedHandleOf(L));
        m_base = lua_gettop(L);
        detail::HostProtect(L, [&] {
            detail::PushMessageHandler(L);
            call->function.Push(L);
            Converter<FirstValue>::Push(L, first);
        });
        m_L = L;
    }
    ~RepeatCall() {
        if (m_L) lua_settop(m_L, m_base);
    }
    RepeatCall(const RepeatCall&) = delete;
    RepeatCall& operator=(const RepeatCall&) = delete;

    R operator()(Rest... rest) const {
        if (!m_L) return m_f(m_first, std::forward<Rest>(rest)...);
        lua_State* L = m_L;
        const int top = m_base + 3;
        lua_pushvalue(L, m_base + 2);
        lua_pushvalue(L, top);
        (Converter<std::remove_cvref_t<Rest>>::Push(L, rest), ...);
        constexpr int N = std::is_void_v<R> ? 0 : 1;
        const int status = lua_pcall(L, 1 + static_cast<int>(sizeof...(Rest)), N, m_base + 1);
        if (status != LUA_OK) detail::ThrowCallError(L, status, top);
        if constexpr (!std::is_void_v<R>) return detail::ReadTop<R>(L, top);
    }

private:
    const Function& m_f;
    const FirstValue& m_first;
    std::optional<detail::CallScope> m_scope;
    lua_State* m_L = nullptr;  // null: m_f is called as it is
    int m_base = 0;
};

template <class T>
T LuaTable::Get(const std::string& key) const {
    lua_State* L = State();
    if (!L) return T{};
    return detail::PushAndRead<T>(L, [&] {
        Push(L);
        lua_pushlstring(L, key.data(), key.size());
        lua_rawget(L, -2);
    });
}

template <class T>
T LuaTable::Read(const std::string& key) const {
    lua_State* L = State();
    if (!L) return T{};
    detail::CallScope scope(m_slot->vm);
    return detail::PushAndRead<T>(L, [&] {
        Push(L);
        lua_pushlstring(L, key.data(), key.size());
        lua_gettable(L, -2);
    });
}

template <class T>
void LuaTable::Set(const std::string& key, const T& value) const {
    lua_State* L = State();
    if (!L) return;
    StackCheck check(L);
    detail::HostProtect(L, [&] {
        Push(L);
        lua_pushlstring(L, key.data(), key.size());
        Converter<std::decay_t<T>>::Push(L, value);
        lua_rawset(L, -3);
        lua_pop(L, 1);
    });
}

template <class T, class A>
void Converter<std::vector<T, A>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>>::Push(lua_State* L,
                                                                                             const std::vector<T>& v) {
    HandleBox* box = NewHandleBox(L, detail::ListClass<T>(), BoxKind::Shared);
    box->owner = std::make_shared<std::vector<T>>(v);
    box->ptr = box->owner.get();
}

}  // namespace engine::lua
