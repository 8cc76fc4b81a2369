#pragma once
// The preview query's answer for scripts: a Lua table from block index to bool, or nil.
#include <map>
#include <optional>

#include <lua.hpp>

#include "engine/lua/LuaRef.h"
#include "engine/lua/Trampoline.h"

namespace VIror::detail {

inline engine::lua::LuaTable PreviewListToLua(lua_State* L, const std::optional<std::map<int, bool>>& list) {
    engine::lua::LuaTable table;
    if (!list) return table;
    engine::lua::Protect(L, [&] {
        lua_createtable(L, 0, static_cast<int>(list->size()));
        for (const auto& [index, erase] : *list) {
            lua_pushinteger(L, index);
            lua_pushboolean(L, erase);
            lua_rawset(L, -3);
        }
        table = engine::lua::LuaTable::FromStack(L, -1);
        lua_pop(L, 1);
    });
    return table;
}

}  // namespace VIror::detail
