/*
 * Registers LuaCmd with the script layer as a Behaviour subclass, binding each of its seven
 * settings to a member pointer under the member's own name.
 */
#include "XGame/Debug/LuaCmd.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(LuaCmd) {
    engine::lua::Class<LuaCmd>("VIror.LuaCmd").Base<engine::Behaviour>()
        .Field("LuaPath", &LuaCmd::LuaPath)
        .Field("Width", &LuaCmd::Width)
        .Field("Height", &LuaCmd::Height)
        .Field("BiasX", &LuaCmd::BiasX)
        .Field("BiasY", &LuaCmd::BiasY)
        .Field("Visible", &LuaCmd::Visible)
        .Field("textFieldString", &LuaCmd::textFieldString);
}

}  // namespace VIror
