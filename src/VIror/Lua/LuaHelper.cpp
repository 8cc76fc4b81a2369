#include "VIror/Lua/LuaHelper.h"

#include "VIror/Lua/LuaEngine.h"
#include "engine/lua/Register.h"
#include "engine/ui/Container.h"

namespace VIror {

namespace {

// (component, prefix) -> table. Holds no C++ owner: every push may raise a memory error.
int InitUIElemListImpl(lua_State* L) {
    auto* component = static_cast<engine::ui::Container*>(
        engine::lua::CheckObject(L, 1, engine::lua::ClassOf<engine::ui::Container>(), false));
    const int prefixType = lua_type(L, 2);
    if (prefixType != LUA_TSTRING && prefixType > LUA_TNIL)
        throw engine::lua::ArgError(2, engine::lua::ExpectedMessage(L, 2, "string"));
    const bool hasPrefix = prefixType == LUA_TSTRING && lua_rawlen(L, 2) > 0;
    lua_settop(L, 2);
    lua_newtable(L);
    const int table = lua_gettop(L);
    for (const auto& child : component->GetChildren()) {
        const std::string& name = child->GetName();
        if (LuaHelper::IsSkippedName(name.c_str(), name.size())) continue;
        if (hasPrefix) {
            lua_pushvalue(L, 2);
            lua_pushlstring(L, name.data(), name.size());
            lua_concat(L, 2);
        } else {
            lua_pushlstring(L, name.data(), name.size());
        }
        engine::lua::Converter<engine::ui::Element*>::Push(L, child.get());
        lua_rawset(L, table);
    }
    return 1;
}

int RegisterImpl(lua_State* L) {
    if (lua_getglobal(L, "VIror") != LUA_TTABLE) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setglobal(L, "VIror");
    }
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &engine::lua::Trampoline<&InitUIElemListImpl>);
    lua_setfield(L, -2, "InitUIElemList");
    lua_setfield(L, -2, "LuaHelper");
    lua_pop(L, 1);
    return 0;
}

}  // namespace

bool LuaHelper::IsSkippedName(const char* name, size_t length) {
    // The UI editor names children "n" + a number; every short name starting with "n" counts.
    return length == 0 || (name[0] == 'n' && length <= 4);
}

void LuaHelper::Register(lua_State* L) {
    const int top = lua_gettop(L);
    engine::lua::detail::HostProtect(L, [&] { RegisterImpl(L); });
    lua_settop(L, top);
}

engine::lua::LuaEnv* LuaHelper::GetLuaEnv() {
    LuaEngine* engine = LuaEngine::InstanceIfCreated();
    return engine ? engine->GetLuaEnv() : nullptr;
}

}  // namespace VIror
