#include "VIror/Base/Log/XDebug.h"
#include "engine/lua/Register.h"

namespace VIror {

void XDebug::Write(engine::LogType type, std::string_view format, std::span<const FormatArg> args) {
    // Formatting comes first: a bad format throws before anything is written.
    std::string text = FormatComposite(format, args);
    switch (type) {
        case engine::LogType::Warning: engine::Debug::LogWarning(text); break;
        case engine::LogType::Error: engine::Debug::LogError(text); break;
        default: engine::Debug::Log(text); break;
    }
}

void XDebug::ThrowFormatted(std::string_view format, std::span<const FormatArg> args) {
    throw std::runtime_error(FormatComposite(format, args));
}


namespace {

// (format at `at`, args...) handed to use(format, args): the arguments become format arguments of
// their own kind; tables, userdata and functions print as tostring shows them. Their strings are
// made first, while no C++ owner is alive (making them may raise a memory error); the argument
// list only views the stack afterwards.
template <class Use>
int WithFormat(lua_State* L, int at, Use use) {
    const int n = lua_gettop(L);
    if (lua_type(L, at) != LUA_TSTRING) throw engine::lua::ArgError(at, engine::lua::ExpectedMessage(L, at, "string"));
    for (int i = at + 1; i <= n; ++i) {
        const int t = lua_type(L, i);
        if (t != LUA_TNIL && t != LUA_TBOOLEAN && t != LUA_TNUMBER && t != LUA_TSTRING) {
            luaL_tolstring(L, i, nullptr);
            lua_replace(L, i);
        }
    }
    std::vector<FormatArg> args;
    args.reserve(static_cast<size_t>(n > at ? n - at : 0));
    for (int i = at + 1; i <= n; ++i) {
        switch (lua_type(L, i)) {
            case LUA_TBOOLEAN: args.emplace_back(lua_toboolean(L, i) != 0); break;
            case LUA_TNUMBER:
                if (lua_isinteger(L, i)) args.emplace_back(static_cast<std::int64_t>(lua_tointeger(L, i)));
                else args.emplace_back(static_cast<double>(lua_tonumber(L, i)));
                break;
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(L, i, &len);
                args.emplace_back(std::string_view(s, len));
                break;
            }
            default: args.emplace_back(); break;
        }
    }
    size_t len = 0;
    const char* format = lua_tolstring(L, at, &len);
    use(std::string_view(format, len), std::span<const FormatArg>(args));
    return 0;
}

template <engine::LogType Type>
int LuaLogImpl(lua_State* L) {
    return WithFormat(L, 1, [](std::string_view format, std::span<const FormatArg> args) {
        if (XDebug::GetEnableLog()) XDebug::Write(Type, format, args);
    });
}

// Assert messages are not logged; the format is still checked to be one.
int LuaLogAssertImpl(lua_State* L) {
    return WithFormat(L, 1, [](std::string_view, std::span<const FormatArg>) {});
}

// (format, args...): raises the formatted text.
int LuaThrowImpl(lua_State* L) {
    return WithFormat(L, 1, [](std::string_view format, std::span<const FormatArg> args) {
        XDebug::ThrowFormatted(format, args);
    });
}

// (condition), (condition, nil) or (condition, format, args...): raises when condition is false,
// the formatted text or "assertion failed". The format is only read when the assertion fails.
int LuaAssertImpl(lua_State* L) {
    if (lua_type(L, 1) != LUA_TBOOLEAN) throw engine::lua::ArgError(1, engine::lua::ExpectedMessage(L, 1, "boolean"));
    if (lua_toboolean(L, 1)) return 0;
    if (lua_type(L, 2) <= LUA_TNIL) throw std::runtime_error(XDebug::DefaultAssertMessage);
    return WithFormat(L, 2, [](std::string_view format, std::span<const FormatArg> args) {
        XDebug::ThrowFormatted(format, args);
    });
}

}  // namespace

ENGINE_REGISTER(XDebug) {
    engine::lua::Class<XDebug>("VIror.XDebug")
        .StaticProperty("EnableLog", &XDebug::GetEnableLog, &XDebug::SetEnableLog)
        .Static("Init", &XDebug::Init)
        .StaticRaw("Log", &LuaLogImpl<engine::LogType::Log>)
        .StaticRaw("LogWarning", &LuaLogImpl<engine::LogType::Warning>)
        .StaticRaw("LogError", &LuaLogImpl<engine::LogType::Error>)
        .StaticRaw("LogAssert", &LuaLogAssertImpl)
        .StaticRaw("Throw", &LuaThrowImpl)
        .StaticRaw("Assert", &LuaAssertImpl);
}

}  // namespace VIror
