#pragma once
#include <string>

#include "engine/core/Behaviour.h"

namespace VIror {

// Settings of the script-side command console: which script implements it and where its panel sits.
// The host neither loads nor runs that script; the scripts read and write these fields.
class LuaCmd : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "LuaCmd"; }

    std::string LuaPath = "game/logic/console/LuaCmd.lua";
    float Width = 150.0f;
    float Height = 80.0f;
    float BiasX = 0.0f;
    float BiasY = 0.0f;
    bool Visible = true;
    std::string textFieldString = "@test";
};

}  // namespace VIror
