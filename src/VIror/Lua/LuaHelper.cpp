#include "VIror/Lua/LuaHelper.h"

#include "VIror/Lua/LuaEngine.h"
#include "engine/lua/LuaEnv.h"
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

}  // namespace

// Scripts see the class once the game starts (Register), not in every VM.
ENGINE_REGISTER(LuaHelper) {
    engine::lua::Class<LuaHelper>("VIror.LuaHelper").OnRequest().StaticRaw("InitUIElemList", &InitUIElemListImpl);
}

bool LuaHelper::IsSkippedName(const char* name, size_t length) {
    // The UI editor names children "n" + a number; every short name starting with "n" counts.
    return length == 0 || (name[0] == 'n' && length <= 4);
}

void LuaHelper::Register(lua_State* L) { engine::lua::LuaEnv::InstallClass(L, *engine::lua::ClassOf<LuaHelper>()); }

engine::lua::LuaEnv* LuaHelper::GetLuaEnv() {
    LuaEngine* engine = LuaEngine::InstanceIfCreated();
    return engine ? engine->GetLuaEnv() : nullptr;
}

}  // namespace VIror
