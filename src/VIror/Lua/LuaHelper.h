#pragma once
// The scripts' helper for UI trees: VIror.LuaHelper.InitUIElemList(component, prefix) answers a
// table of the component's direct children keyed by name (prefix + name when a prefix is given),
// leaving out the UI editor's automatic names (a name of at most 4 characters starting with "n")
// and children without a name. A class of the registry installed on request: Register puts it
// into a VM, so the scripts see it only once the game has started. Main thread only.
#include <lua.hpp>

namespace engine::lua {
class LuaEnv;
}

namespace VIror {

class LuaHelper {
public:
    // Puts the table VIror.LuaHelper with its one function into the VM of L.
    // Throws engine::lua::ScriptError when the VM runs out of memory.
    static void Register(lua_State* L);
    // The LuaEngine's VM, or null before it exists and after its disposal.
    static engine::lua::LuaEnv* GetLuaEnv();
    // Whether InitUIElemList leaves out a child of this name.
    static bool IsSkippedName(const char* name, size_t length);
};

}  // namespace VIror
