#pragma once
// The boundary between C++ and Lua. Lua is compiled as C: its errors longjmp, and a longjmp over a
// C++ frame skips that frame's destructors. So:
//   - every C function Lua can call is Trampoline<Impl>: Impl reports failures by throwing, and the
//     trampoline raises the Lua error only after Impl's frames (and their locals) are gone;
//   - Impl never calls luaL_error or luaL_check*; a Lua push that may allocate while a C++ owner is
//     alive (a std::string result, a shared_ptr) runs inside Protect, which turns a memory error into
//     the C++ exception LuaRaise, so the owner is destroyed before the error is raised again;
//   - every trampoline call moves SharedDataEpoch on as it ends, so C++ caches of script-visible data
//     can tell whether a script may have changed anything since they last checked.
#include <lua.hpp>

#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/base/Error.h"
#include "engine/base/SharedDataEpoch.h"

namespace engine::lua {

// Checks that a scope leaves the stack as it found it, plus `pushed` values. Only on normal exit:
// when an exception leaves the scope, the stack is restored by whoever catches it.
class StackCheck {
public:
    explicit StackCheck(lua_State* L, int pushed = 0)
        : m_L(L), m_expected(lua_gettop(L) + pushed), m_uncaught(std::uncaught_exceptions()) {}
    ~StackCheck() {
        if (std::uncaught_exceptions() == m_uncaught)
            ENGINE_ASSERT(lua_gettop(m_L) == m_expected, "the Lua stack is unbalanced");
    }
    StackCheck(const StackCheck&) = delete;
    StackCheck& operator=(const StackCheck&) = delete;

private:
    lua_State* m_L;
    int m_expected;
    int m_uncaught;
};

// A bad argument: Lua words it "bad argument #N to 'f' (message)".
class ArgError : public std::runtime_error {
public:
    ArgError(int index, const std::string& message) : std::runtime_error(message), m_index(index) {}
    int Index() const { return m_index; }

private:
    int m_index;
};

// The Lua error object is on top of the stack; the trampoline raises it again unchanged.
struct LuaRaise {};

namespace detail {

inline void CopyTruncated(char* out, size_t size, const char* text) {
    size_t n = std::strlen(text);
    if (n >= size) n = size - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace detail

template <int (*Impl)(lua_State*)>
int Trampoline(lua_State* L) {
    char text[1024];  // plain data: nothing to destroy when we raise
    int badArg = 0;
    bool reraise = false;
    try {
        const int results = Impl(L);
        NoteSharedDataWrite();  // the call may have changed anything the scripts can reach
        return results;
    } catch (const LuaRaise&) {
        reraise = true;
    } catch (const ArgError& e) {
        badArg = e.Index();
        detail::CopyTruncated(text, sizeof text, e.what());
    } catch (const std::exception& e) {
        detail::CopyTruncated(text, sizeof text, e.what());
    } catch (...) {
        detail::CopyTruncated(text, sizeof text, "unknown C++ exception");
    }
    NoteSharedDataWrite();
    if (reraise) return lua_error(L);
    return badArg > 0 ? luaL_argerror(L, badArg, text) : luaL_error(L, "%s", text);
}

namespace detail {
// Runs fn(ctx) as Protect describes; one function for every Protect.
void ProtectedRun(lua_State* L, void (*fn)(void*), void* ctx, int args);
}  // namespace detail

// Runs f (which pushes values) in protected mode; what it pushed is left on the stack. A Lua error
// inside (out of memory) leaves the error object on top and throws LuaRaise; a C++ exception thrown
// by f comes back as a Lua error object too. f runs in a frame of its own: the `args` values on top
// of the stack are moved into it, at 1..args; nothing else of the caller's stack is reachable.
// f must hold no C++ owner across a Lua allocation.
template <class F>
void Protect(lua_State* L, F&& f, int args = 0) {
    using Fn = std::remove_reference_t<F>;
    detail::ProtectedRun(
        L, [](void* p) { (*static_cast<Fn*>(p))(); }, const_cast<void*>(static_cast<const void*>(&f)), args);
}

}  // namespace engine::lua
