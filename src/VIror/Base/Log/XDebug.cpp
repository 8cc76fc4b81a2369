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

// (format, args...): the arguments become format arguments of their own kind; tables, userdata and
// functions print as tostring shows them. Their strings are made first, while no C++ owner is alive
// (making them may raise a memory error); the argument list only views the stack afterwards.
template <engine::LogType Type>
int LuaLogImpl(lua_State* L) {
    const int n = lua_gettop(L);
    if (lua_type(L, 1) != LUA_TSTRING) throw engine::lua::ArgError(1, engine::lua::ExpectedMessage(L, 1, "string"));
    for (int i = 2; i <= n; ++i) {
        const int t = lua_type(L, i);
        if (t != LUA_TNIL && t != LUA_TBOOLEAN && t != LUA_TNUMBER && t != LUA_TSTRING) {
            luaL_tolstring(L, i, nullptr);
            lua_replace(L, i);
        }
    }
    std::vector<FormatArg> args;
    args.reserve(static_cast<size_t>(n > 1 ? n - 1 : 0));
    for (int i = 2; i <= n; ++i) {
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
    const char* format = lua_tolstring(L, 1, &len);
    if (XDebug::GetEnableLog()) XDebug::Write(Type, std::string_view(format, len), args);
    return 0;
}

}  // namespace

ENGINE_REGISTER(XDebug) {
    engine::lua::Class<XDebug>("VIror.XDebug")
        .StaticProperty("EnableLog", &XDebug::GetEnableLog, &XDebug::SetEnableLog)
        .Static("Init", &XDebug::Init)
        .StaticRaw("Log", &LuaLogImpl<engine::LogType::Log>)
        .StaticRaw("LogWarning", &LuaLogImpl<engine::LogType::Warning>)
        .StaticRaw("LogError", &LuaLogImpl<engine::LogType::Error>)
        .Static("Throw", [](const std::string& text) { XDebug::Throw("{0}", text); })
        .Static("Assert", [](bool condition) { XDebug::Assert(condition); })
        .Static("Assert", [](bool condition, const std::string& text) {
            if (!condition) XDebug::Throw("{0}", text);
        });
}

}  // namespace VIror
