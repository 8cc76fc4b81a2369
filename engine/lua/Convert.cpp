/*
 * Holds the conversion code that needs no template: error texts, type names and the two directions
 * of std::any. Get picks the C++ type from the Lua type, and Push tests the held type against a
 * fixed list before asking the registered pushers. The two are not exact mirrors: an int pushed to
 * Lua comes back as a long long.
 */
#include "engine/lua/Convert.h"

#include <cxxabi.h>

#include <cstdlib>

#include "engine/lua/Register.h"

namespace engine::lua {

std::string ExpectedMessage(lua_State* L, int idx, const char* expected) {
    return std::string(expected) + " expected, got " + DescribeValue(L, idx);
}

std::string Demangle(const char* name) {
    int status = 0;
    char* s = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // The text is copied before the buffer is freed; when demangling fails, the raw name is used.
    std::string out = status == 0 && s ? s : name;
    std::free(s);
    return out;
}

// Only the address matters. It is the same on every call, so delegates made from one Lua function
// share both owner and key.
const void* DelegateOwnerTag() {
    static const char tag = 0;
    return &tag;
}

namespace detail {

// Runs after ReadInteger has refused the value and finds out why. For a byte, a string gives
// "number expected", 1.5 has no integer representation, and 300 is out of range.
void ThrowBadInteger(lua_State* L, int idx, const char* typeName) {
    if (lua_type(L, idx) != LUA_TNUMBER) throw ArgError(idx, ExpectedMessage(L, idx, "number"));
    if (!lua_isinteger(L, idx)) {
        const lua_Number n = lua_tonumber(L, idx);
        if (std::floor(n) != n) throw ArgError(idx, "number has no integer representation");
    }
    const std::string value = lua_isinteger(L, idx) ? std::to_string(lua_tointeger(L, idx))
                                                     : std::to_string(lua_tonumber(L, idx));
    throw ArgError(idx, "value " + value + " out of range for " + typeName);
}

}  // namespace detail

std::any Converter<std::any>::Get(lua_State* L, int idx) {
    switch (lua_type(L, idx)) {
        case LUA_TNONE:
        case LUA_TNIL: return {};
        case LUA_TBOOLEAN: return lua_toboolean(L, idx) != 0;
        case LUA_TNUMBER:
            // Integers and floats stay apart: 3 becomes a long long and 3.0 a double, and an
            // any_cast must ask for exactly that type.
            if (lua_isinteger(L, idx)) return static_cast<long long>(lua_tointeger(L, idx));
            return static_cast<double>(lua_tonumber(L, idx));
        case LUA_TSTRING: return Converter<std::string>::Get(L, idx);
        default:
            if (Box* box = ToBox(L, idx); box && box->cls->toAny) {
                // Checked before toAny, which would otherwise work on a destroyed object.
                if (IsDead(*box))
                    throw Error("attempt to use a destroyed " + box->cls->name);
                return box->cls->toAny(*box);
            }
            // Tables, functions and userdata without a toAny are kept as a reference to the Lua
            // value.
            return Converter<LuaValue>::Get(L, idx);
    }
}

void Converter<std::any>::Push(lua_State* L, const std::any& v) {
    if (!v.has_value()) return lua_pushnil(L);
    // The match is on the exact type, so a short, for example, is not caught by the int test and
    // needs a registered pusher.
    const std::type_info& t = v.type();
    if (t == typeid(bool)) return lua_pushboolean(L, std::any_cast<bool>(v));
    if (t == typeid(int)) return lua_pushinteger(L, std::any_cast<int>(v));
    if (t == typeid(long long)) return lua_pushinteger(L, std::any_cast<long long>(v));
    if (t == typeid(long)) return lua_pushinteger(L, std::any_cast<long>(v));
    if (t == typeid(unsigned)) return lua_pushinteger(L, std::any_cast<unsigned>(v));
    if (t == typeid(float)) return lua_pushnumber(L, std::any_cast<float>(v));
    if (t == typeid(double)) return lua_pushnumber(L, std::any_cast<double>(v));
    if (t == typeid(std::string)) return Converter<std::string>::Push(L, std::any_cast<const std::string&>(v));
    if (t == typeid(const char*)) return Converter<const char*>::Push(L, std::any_cast<const char*>(v));
    if (t == typeid(LuaValue)) return std::any_cast<const LuaValue&>(v).Push(L);
    if (t == typeid(LuaFunction)) return std::any_cast<const LuaFunction&>(v).Push(L);
    if (t == typeid(LuaTable)) return std::any_cast<const LuaTable&>(v).Push(L);
    if (t == typeid(std::vector<std::uint8_t>))
        return Converter<std::vector<std::uint8_t>>::Push(L, std::any_cast<const std::vector<std::uint8_t>&>(v));
    if (AnyPusher pusher = FindAnyPusher(t)) return pusher(L, v);
    throw Error("cannot hand a C++ " + Demangle(t.name()) + " to Lua");
}

}  // namespace engine::lua
