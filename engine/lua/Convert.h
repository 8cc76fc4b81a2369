#pragma once
// Conversions between C++ values and Lua values, one Converter<T> per C++ type:
//   Score(L, idx)  0 when the value at idx cannot become a T; higher is a better match (overloads)
//   Get(L, idx)    the T, or throws ArgError("number expected, got string")
//   Push(L, v)     pushes v; may raise a Lua memory error (see Allocates)
//   Allocates      false when Push never allocates (numbers, booleans): no protection needed
// Numbers: integral floats are accepted for integers, and every integer is range-checked. Strings are
// Lua strings; byte vectors travel as Lua strings, shared byte buffers as byte lists. Vectors are
// lists (userdata indexed from 0); registered value types are copied; engine objects are weak handles;
// plain objects are shared; std::function and keyed delegates are made from Lua functions.
#include <lua.hpp>

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/base/Object.h"
#include "engine/lua/LuaRef.h"
#include "engine/lua/Registry.h"
#include "engine/lua/ScriptError.h"
#include "engine/lua/Stack.h"
#include "engine/lua/Trampoline.h"

namespace engine::lua {

// A ref parameter: read from its argument and handed back as an extra result. (A plain non-const
// T& of a non-object type is an out parameter: it takes no argument and comes back as a result.)
template <class T>
struct InOut {
    T value{};
    InOut() = default;
    InOut(T v) : value(std::move(v)) {}
    operator T&() { return value; }
};

std::string ExpectedMessage(lua_State* L, int idx, const char* expected);
std::string Demangle(const char* name);

template <class T, class Enable = void>
struct Converter;

namespace detail {
template <class F>
struct FunctionSig;
template <class R, class... A>
struct FunctionSig<std::function<R(A...)>> {
    using type = R(A...);
};
}  // namespace detail

// ---- scalars ---------------------------------------------------------------------------------

template <>
struct Converter<bool> {
    static constexpr bool Allocates = false;
    static const char* Name() { return "boolean"; }
    static int Score(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN ? 3 : 0; }
    static bool Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TBOOLEAN) throw ArgError(idx, ExpectedMessage(L, idx, "boolean"));
        return lua_toboolean(L, idx) != 0;
    }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
};

namespace detail {
template <class T>
const char* IntegerName() {
    if constexpr (std::is_same_v<T, std::uint8_t>) return "byte";
    else if constexpr (std::is_same_v<T, std::int8_t>) return "sbyte";
    else if constexpr (std::is_same_v<T, std::int16_t>) return "short";
    else if constexpr (std::is_same_v<T, std::uint16_t>) return "ushort";
    else if constexpr (std::is_same_v<T, std::int32_t>) return "int";
    else if constexpr (std::is_same_v<T, std::uint32_t>) return "uint";
    else if constexpr (std::is_signed_v<T>) return "long";
    else return "ulong";
}
// The integer at idx (an integer, or a float with an integral value), range-checked for T.
template <class T>
bool ReadInteger(lua_State* L, int idx, T& out) {
    if (lua_type(L, idx) != LUA_TNUMBER) return false;
    lua_Integer v;
    if (lua_isinteger(L, idx)) {
        v = lua_tointeger(L, idx);
    } else {
        const lua_Number n = lua_tonumber(L, idx);
        if (!(n >= -9223372036854775808.0 && n < 9223372036854775808.0) || std::floor(n) != n) return false;
        v = static_cast<lua_Integer>(n);
    }
    if constexpr (std::is_signed_v<T>) {
        if (v < static_cast<lua_Integer>(std::numeric_limits<T>::min()) ||
            v > static_cast<lua_Integer>(std::numeric_limits<T>::max()))
            return false;
    } else if constexpr (sizeof(T) < sizeof(lua_Integer)) {
        if (v < 0 || v > static_cast<lua_Integer>(std::numeric_limits<T>::max())) return false;
    } else {
        if (v < 0) return false;
    }
    out = static_cast<T>(v);
    return true;
}
[[noreturn]] void ThrowBadInteger(lua_State* L, int idx, const char* typeName);
}  // namespace detail

template <class T>
struct Converter<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool Allocates = false;
    static const char* Name() { return "integer"; }
    static int Score(lua_State* L, int idx) {
        T v;
        if (!detail::ReadInteger(L, idx, v)) return 0;
        return lua_isinteger(L, idx) ? 3 : 2;
    }
    static T Get(lua_State* L, int idx) {
        T v;
        if (!detail::ReadInteger(L, idx, v)) detail::ThrowBadInteger(L, idx, detail::IntegerName<T>());
        return v;
    }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
};

template <class T>
struct Converter<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr bool Allocates = false;
    static const char* Name() { return "number"; }
    static int Score(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) return 0;
        return lua_isinteger(L, idx) ? 2 : 3;
    }
    static T Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TNUMBER) throw ArgError(idx, ExpectedMessage(L, idx, "number"));
        return static_cast<T>(lua_tonumber(L, idx));
    }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
};

// Enums travel as their integers.
template <class T>
struct Converter<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static constexpr bool Allocates = false;
    static const char* Name() { return "integer"; }
    static int Score(lua_State* L, int idx) { return Converter<U>::Score(L, idx); }
    static T Get(lua_State* L, int idx) { return static_cast<T>(Converter<U>::Get(L, idx)); }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(v)); }
};

template <>
struct Converter<std::string> {
    static constexpr bool Allocates = true;
    static const char* Name() { return "string"; }
    static int Score(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING ? 3 : 0; }
    static std::string Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) throw ArgError(idx, ExpectedMessage(L, idx, "string"));
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string(s, n);
    }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
};

// Valid while the argument stays on the stack, which is the whole call.
template <>
struct Converter<std::string_view> {
    static constexpr bool Allocates = true;
    static const char* Name() { return "string"; }
    static int Score(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING ? 3 : 0; }
    static std::string_view Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TSTRING) throw ArgError(idx, ExpectedMessage(L, idx, "string"));
        size_t n;
        const char* s = lua_tolstring(L, idx, &n);
        return std::string_view(s, n);
    }
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
};

// nil is the null string.
template <>
struct Converter<const char*> {
    static constexpr bool Allocates = true;
    static const char* Name() { return "string"; }
    static int Score(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        return t == LUA_TSTRING ? 3 : t <= LUA_TNIL ? 1 : 0;
    }
    static const char* Get(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return nullptr;
        if (t != LUA_TSTRING) throw ArgError(idx, ExpectedMessage(L, idx, "string"));
        return lua_tostring(L, idx);
    }
    static void Push(lua_State* L, const char* v) {
        if (v) lua_pushstring(L, v);
        else lua_pushnil(L);
    }
};

template <>
struct Converter<std::nullptr_t> {
    static constexpr bool Allocates = false;
    static const char* Name() { return "nil"; }
    static int Score(lua_State* L, int idx) { return lua_type(L, idx) <= LUA_TNIL ? 3 : 0; }
    static std::nullptr_t Get(lua_State*, int) { return nullptr; }
    static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
};

// ---- references to Lua values ---------------------------------------------------------------

namespace detail {
// A reference R to the value at idx. Making it may raise a memory error, so it runs protected.
template <class R>
R RefFromStack(lua_State* L, int idx) {
    R r;
    lua_pushvalue(L, idx);
    Protect(L, [&] { r = R::FromStack(L, 1); }, 1);
    return r;
}
// A reference to Lua values of one type (LuaType; LUA_TNONE: any value). nil gives the empty reference.
template <class R, int LuaType>
struct RefConverter {
    static constexpr bool Allocates = false;
    static const char* Name() {
        if constexpr (LuaType == LUA_TFUNCTION) return "function";
        else if constexpr (LuaType == LUA_TTABLE) return "table";
        else return "any";
    }
    static int Score(lua_State* L, int idx) {
        if constexpr (LuaType == LUA_TNONE) return 1;
        const int t = lua_type(L, idx);
        return t == LuaType ? 3 : t <= LUA_TNIL ? 1 : 0;
    }
    static R Get(lua_State* L, int idx) {
        if constexpr (LuaType != LUA_TNONE) {
            const int t = lua_type(L, idx);
            if (t <= LUA_TNIL) return {};
            if (t != LuaType) throw ArgError(idx, ExpectedMessage(L, idx, Name()));
        }
        return RefFromStack<R>(L, idx);
    }
    static void Push(lua_State* L, const R& v) { v.Push(L); }
};
}  // namespace detail

template <>
struct Converter<LuaValue> : detail::RefConverter<LuaValue, LUA_TNONE> {};
template <>
struct Converter<LuaFunction> : detail::RefConverter<LuaFunction, LUA_TFUNCTION> {};
template <>
struct Converter<LuaTable> : detail::RefConverter<LuaTable, LUA_TTABLE> {};

// ---- objects -----------------------------------------------------------------------------------

namespace detail {
template <class T>
const ClassInfo* RequireClass() {
    const ClassInfo* cls = ClassOf<T>();
    if (!cls) ThrowNotRegistered(typeid(T).name());
    return cls;
}
// The registered class of the object's dynamic type when it is registered and a T, else T's.
template <class T>
const ClassInfo* DynamicClass(const T* p, const ClassInfo* cls) {
    if constexpr (std::is_polymorphic_v<T>) {
        if (typeid(*p) != typeid(T))
            if (const ClassInfo* d = Registry::Get().Find(typeid(*p)); d && d->IsA(cls)) return d;
    }
    return cls;
}
// The script name of T for messages ("object" when T is not registered).
template <class T>
const char* ClassName() {
    const ClassInfo* cls = ClassOf<T>();
    return cls ? cls->name.c_str() : "object";
}
template <class T>
const void* IdentityOf(const T* p) {
    if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(p);
    else return p;
}
template <class T>
void* FromClass(const ClassInfo* dyn, const ClassInfo* cls, T* p) {
    if constexpr (std::is_polymorphic_v<T>) {
        if (dyn != cls) return dynamic_cast<void*>(p);  // dyn is the most derived type
    }
    return p;
}
}  // namespace detail

template <class T>
struct Converter<T*, std::enable_if_t<std::is_class_v<T>>> {
    using C = std::remove_const_t<T>;
    static constexpr bool Allocates = true;
    static const char* Name() { return detail::ClassName<C>(); }
    static int Score(lua_State* L, int idx) { return ScoreObject(L, idx, detail::RequireClass<C>(), true); }
    static T* Get(lua_State* L, int idx) {
        return static_cast<T*>(CheckObject(L, idx, detail::RequireClass<C>(), true));
    }
    static void Push(lua_State* L, T* p) {
        if (!p) return lua_pushnil(L);
        C* q = const_cast<C*>(p);
        if constexpr (std::is_base_of_v<Object, C>) {
            PushEngineObject(L, static_cast<Object*>(q), detail::RequireClass<C>());
        } else {
            const ClassInfo* cls = detail::RequireClass<C>();
            const ClassInfo* dyn = detail::DynamicClass<C>(q, cls);
            PushBorrowedObject(L, detail::FromClass(dyn, cls, q), detail::IdentityOf<C>(q), dyn);
        }
    }
};

template <class T>
struct Converter<std::shared_ptr<T>> {
    using C = std::remove_const_t<T>;
    static constexpr bool Allocates = true;
    static const char* Name() { return detail::ClassName<C>(); }
    static int Score(lua_State* L, int idx) { return ScoreObject(L, idx, detail::RequireClass<C>(), true); }
    static std::shared_ptr<T> Get(lua_State* L, int idx) {
        T* p = static_cast<T*>(CheckObject(L, idx, detail::RequireClass<C>(), true));
        if (!p) return nullptr;
        Box* box = ToBox(L, idx);
        if (box->kind == BoxKind::Engine) throw ArgError(idx, "engine objects cannot be shared");
        if (box->kind == BoxKind::Value) throw ArgError(idx, "values cannot be shared");
        return std::shared_ptr<T>(static_cast<HandleBox*>(box)->owner, p);  // Borrowed: a non-owning pointer
    }
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) return lua_pushnil(L);
        static_assert(!std::is_base_of_v<Object, C>, "engine objects travel as pointers, not shared_ptr");
        C* q = const_cast<C*>(p.get());
        const ClassInfo* cls = detail::RequireClass<C>();
        const ClassInfo* dyn = detail::DynamicClass<C>(q, cls);
        PushSharedObject(L, p, detail::FromClass(dyn, cls, q), detail::IdentityOf<C>(q), dyn);
    }
};

// Any other class: a registered value type (copied) or a plain class (a copy shared with Lua).
template <class T, class Enable>
struct Converter {
    static_assert(std::is_class_v<T>, "no conversion to Lua for this type");
    static constexpr bool Allocates = true;
    static const char* Name() { return detail::ClassName<T>(); }
    static int Score(lua_State* L, int idx) { return ScoreObject(L, idx, detail::RequireClass<T>(), false); }
    static const T& GetRef(lua_State* L, int idx) {
        return *static_cast<const T*>(CheckObject(L, idx, detail::RequireClass<T>(), false));
    }
    static T Get(lua_State* L, int idx) { return GetRef(L, idx); }
    static void Push(lua_State* L, const T& v) {
        const ClassInfo* cls = detail::RequireClass<T>();
        if constexpr (std::is_copy_constructible_v<T>) {
            if (cls->kind == BoxKind::Value) {
                static_assert(alignof(T) <= MaxValueAlign, "value types are placed at 8-byte alignment");
                new (NewValueBox(L, cls)) T(v);
                SealValueBox(L, cls);  // only a value that was made gets the metatable, and its __gc
            } else {
                // A copy shared with Lua; made after the box so that nothing owns it in between.
                HandleBox* box = NewHandleBox(L, cls, BoxKind::Shared);
                box->owner = std::make_shared<T>(v);
                box->ptr = box->owner.get();
            }
        } else {
            (void)v;
            throw Error(std::string("cannot copy ") + cls->name + " to Lua");
        }
    }
};
// Classes converted by the generic Converter: passed to C++ by reference into the userdata.
template <class T>
concept GenericClass = requires(lua_State* L) { Converter<T>::GetRef(L, 1); };

template <class T>
struct Converter<std::optional<T>> {
    static constexpr bool Allocates = Converter<T>::Allocates;
    static const char* Name() { return Converter<T>::Name(); }
    static int Score(lua_State* L, int idx) { return lua_type(L, idx) <= LUA_TNIL ? 2 : Converter<T>::Score(L, idx); }
    static std::optional<T> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return std::nullopt;
        return Converter<T>::Get(L, idx);
    }
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v) Converter<T>::Push(L, *v);
        else lua_pushnil(L);
    }
};

// ---- lists and byte arrays ---------------------------------------------------------------------

namespace detail {
// The class of List<T> userdata: Count, Add, Insert, RemoveAt, Clear, Contains-free, 0-based [i].
template <class T>
const ClassInfo* ListClass();
}  // namespace detail

template <class T>
using SharedList = std::shared_ptr<std::vector<T>>;

template <class T>
struct Converter<std::shared_ptr<std::vector<T>>> {
    static constexpr bool Allocates = true;
    static const char* Name() { return "list"; }
    static int Score(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return 1;
        if (lua_type(L, idx) == LUA_TTABLE) return 1;  // a Lua sequence, read into a new list
        if constexpr (std::is_same_v<T, std::uint8_t>)
            if (lua_type(L, idx) == LUA_TSTRING) return 2;
        Box* b = ToBox(L, idx);
        return b && b->cls == detail::ListClass<T>() ? 3 : 0;
    }
    // A Lua sequence becomes a new list of its elements 1..#t: the call reads it, and what the
    // call adds stays in that list (pass a host list to see additions).
    static SharedList<T> FromSequence(lua_State* L, int idx) {
        idx = lua_absindex(L, idx);
        const lua_Unsigned n = lua_rawlen(L, idx);
        if (!lua_checkstack(L, 1)) throw std::runtime_error("Lua stack overflow");
        auto list = std::make_shared<std::vector<T>>();
        for (lua_Unsigned i = 1; i <= n; ++i) {
            lua_rawgeti(L, idx, static_cast<lua_Integer>(i));  // no allocation: a slot was checked
            const int top = lua_gettop(L);
            try {
                list->push_back(Converter<T>::Get(L, top));
            } catch (const ArgError& e) {
                lua_settop(L, top - 1);
                throw ArgError(idx, "element " + std::to_string(i) + " of the list: " + e.what());
            }
            lua_settop(L, top - 1);
        }
        return list;
    }
    static SharedList<T> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return nullptr;
        if (lua_type(L, idx) == LUA_TTABLE) return FromSequence(L, idx);
        if constexpr (std::is_same_v<T, std::uint8_t>) {
            if (lua_type(L, idx) == LUA_TSTRING) {
                size_t n;
                const char* s = lua_tolstring(L, idx, &n);
                return std::make_shared<std::vector<T>>(s, s + n);
            }
        }
        Box* b = ToBox(L, idx);
        if (!b || b->cls != detail::ListClass<T>())
            throw ArgError(idx, ExpectedMessage(L, idx, detail::ListClass<T>()->name.c_str()));
        return std::static_pointer_cast<std::vector<T>>(static_cast<HandleBox*>(b)->owner);
    }
    static void Push(lua_State* L, const SharedList<T>& v) {
        if (!v) return lua_pushnil(L);
        PushSharedObject(L, v, v.get(), v.get(), detail::ListClass<T>());
    }
};

// Byte arrays by value are Lua strings; a shared byte list is accepted too.
template <>
struct Converter<std::vector<std::uint8_t>> {
    static constexpr bool Allocates = true;
    static const char* Name() { return "string"; }
    static int Score(lua_State* L, int idx) {
        return lua_type(L, idx) == LUA_TSTRING ? 3 : Converter<SharedList<std::uint8_t>>::Score(L, idx) == 3 ? 2 : 0;
    }
    static std::vector<std::uint8_t> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TSTRING) {
            size_t n;
            const char* s = lua_tolstring(L, idx, &n);
            return std::vector<std::uint8_t>(s, s + n);
        }
        Box* b = ToBox(L, idx);
        if (!b || b->cls != detail::ListClass<std::uint8_t>())
            throw ArgError(idx, ExpectedMessage(L, idx, "string"));
        return *static_cast<std::vector<std::uint8_t>*>(b->Ptr());
    }
    static void Push(lua_State* L, const std::vector<std::uint8_t>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
};

// Other vectors: a list userdata (a copy) or a Lua sequence {a, b, c}; pushed as a new list.
template <class T, class A>
struct Converter<std::vector<T, A>, std::enable_if_t<!std::is_same_v<T, std::uint8_t>>> {
    static constexpr bool Allocates = true;
    static const char* Name() { return "list"; }
    static int Score(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TTABLE) return 2;
        Box* b = ToBox(L, idx);
        return b && b->cls == detail::ListClass<T>() ? 3 : 0;
    }
    static std::vector<T> Get(lua_State* L, int idx) {
        if (lua_type(L, idx) == LUA_TTABLE) {
            std::vector<T> out;
            const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
            out.reserve(static_cast<size_t>(n));
            const int abs = lua_absindex(L, idx);
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, abs, i);
                try {
                    out.push_back(Converter<T>::Get(L, -1));
                } catch (const ArgError& e) {
                    lua_pop(L, 1);
                    throw ArgError(idx, "element " + std::to_string(i) + ": " + e.what());
                }
                lua_pop(L, 1);
            }
            return out;
        }
        Box* b = ToBox(L, idx);
        if (!b || b->cls != detail::ListClass<T>()) throw ArgError(idx, ExpectedMessage(L, idx, "list"));
        return *static_cast<std::vector<T>*>(b->Ptr());
    }
    static void Push(lua_State* L, const std::vector<T>& v);
};

// Maps keyed by integers: a Lua table {[key] = value}, copied either way (values that are shared
// objects stay shared). From Lua every key must be an integer in K's range; the map orders them.
template <class K, class V, class C, class A>
struct Converter<std::map<K, V, C, A>, std::enable_if_t<std::is_integral_v<K> && !std::is_same_v<K, bool>>> {
    using M = std::map<K, V, C, A>;
    static constexpr bool Allocates = true;
    static const char* Name() { return "table"; }
    static int Score(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE ? 2 : 0; }
    static M Get(lua_State* L, int idx) {
        if (lua_type(L, idx) != LUA_TTABLE) throw ArgError(idx, ExpectedMessage(L, idx, "table"));
        idx = lua_absindex(L, idx);
        if (!lua_checkstack(L, 2)) throw std::runtime_error("Lua stack overflow");
        M out;
        const int top = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, idx) != 0) {  // key at top - 1, value at top
            K key;
            if (!detail::ReadInteger(L, top + 1, key)) {
                const std::string given = luaL_typename(L, top + 1);
                lua_settop(L, top);
                throw ArgError(idx, "integer keys expected, got a key of type " + given);
            }
            try {
                out.emplace(key, Converter<V>::Get(L, top + 2));
            } catch (const ArgError& e) {
                lua_settop(L, top);
                throw ArgError(idx, "value at key " + std::to_string(key) + ": " + e.what());
            }
            lua_settop(L, top + 1);
        }
        return out;
    }
    static void Push(lua_State* L, const M& m) {
        if (!lua_checkstack(L, 3)) throw std::runtime_error("Lua stack overflow");
        lua_createtable(L, 0, static_cast<int>(std::min<size_t>(m.size(), 1u << 20)));
        for (const auto& [key, value] : m) {
            Converter<K>::Push(L, key);
            Converter<V>::Push(L, value);
            lua_rawset(L, -3);
        }
    }
};

// ---- std::any: an `object` parameter from C++ ---------------------------------------------------

// nil -> empty; booleans -> bool; integers -> long long; floats -> double; strings -> std::string;
// registered userdata -> T, T* or shared_ptr<T>; anything else -> LuaValue (handed back unchanged).
template <>
struct Converter<std::any> {
    static constexpr bool Allocates = true;
    static const char* Name() { return "any"; }
    static int Score(lua_State*, int) { return 1; }
    static std::any Get(lua_State* L, int idx);
    static void Push(lua_State* L, const std::any& v);
};

// ---- delegates -----------------------------------------------------------------------------------

namespace detail {
template <class Sig>
struct LuaCall;
template <class R, class... A>
struct LuaCall<R(A...)> {
    LuaFunction function;
    R operator()(A... args) const { return function.template Call<R>(args...); }
};

template <class Sig>
int CallDelegate(lua_State* L);
template <class Sig>
const ClassInfo* DelegateClass();
}  // namespace detail

// A Lua function becomes a std::function calling it (equal copies each time it is passed, see
// LuaFunction::Key); handed back to Lua it is the original function. A C++ function handed to Lua
// is a callable that comes back as the same std::function.
template <class R, class... A>
struct Converter<std::function<R(A...)>> {
    using F = std::function<R(A...)>;
    static constexpr bool Allocates = true;
    static const char* Name() { return "function"; }
    static int Score(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        return t == LUA_TFUNCTION ? 3 : t <= LUA_TNIL ? 1 : 0;
    }
    static F Get(lua_State* L, int idx) {
        const int t = lua_type(L, idx);
        if (t <= LUA_TNIL) return {};
        if (t != LUA_TFUNCTION) throw ArgError(idx, ExpectedMessage(L, idx, "function"));
        if (lua_tocfunction(L, idx) == &Trampoline<&detail::CallDelegate<R(A...)>>) {
            lua_getupvalue(L, idx, 1);
            Box* b = ToBox(L, -1);
            F f = *static_cast<F*>(b->Ptr());
            lua_pop(L, 1);
            return f;
        }
        return detail::LuaCall<R(A...)>{Converter<LuaFunction>::Get(L, idx)};
    }
    static void Push(lua_State* L, const F& f) {
        if (!f) return lua_pushnil(L);
        if (auto* call = f.template target<detail::LuaCall<R(A...)>>()) {
            if (call->function.State() == L || (call->function.IsAlive() &&
                                                 detail::HandleOf(call->function.State()) == detail::HandleOf(L)))
                return call->function.Push(L);
        }
        HandleBox* box = NewHandleBox(L, detail::DelegateClass<R(A...)>(), BoxKind::Shared);
        box->owner = std::make_shared<F>(f);
        box->ptr = box->owner.get();
        lua_pushcclosure(L, &Trampoline<&detail::CallDelegate<R(A...)>>, 1);
    }
};

// A delegate type with an identity chosen by its maker: constructible from (Function, owner, key),
// where equal (owner, key) pairs are the same delegate. A Lua function gives the key of its
// LuaFunction, so the same function passed twice gives equal delegates.
template <class D>
concept KeyedDelegate = requires { typename D::Function; } &&
                        std::is_constructible_v<D, typename D::Function, const void*, std::uintptr_t>;

const void* DelegateOwnerTag();

// Whether f calls a Lua function (made from one by the bridge), which may run on the main thread only.
template <class R, class... A>
bool CallsLua(const std::function<R(A...)>& f) {
    return f.template target<detail::LuaCall<R(A...)>>() != nullptr;
}

template <class D>
    requires KeyedDelegate<D>
struct Converter<D> {
    static constexpr bool Allocates = true;
    static const char* Name() { return "function"; }
    static int Score(lua_State* L, int idx) { return Converter<typename D::Function>::Score(L, idx); }
    static D Get(lua_State* L, int idx) {
        if (lua_type(L, idx) <= LUA_TNIL) return D();
        LuaFunction fn = Converter<LuaFunction>::Get(L, idx);
        const std::uintptr_t key = static_cast<std::uintptr_t>(fn.Key());
        using Sig = typename detail::FunctionSig<typename D::Function>::type;
        return D(typename D::Function(detail::LuaCall<Sig>{std::move(fn)}), DelegateOwnerTag(), key);
    }
};

}  // namespace engine::lua
