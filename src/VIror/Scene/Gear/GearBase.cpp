/*
 * Registers the gear base with Lua, where _gearType and GearType read and write the same string.
 */
#include "VIror/Scene/Gear/GearBase.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(GearBase) {
    engine::lua::Class<GearBase>("VIror.GearBase").Base<engine::Behaviour>()
        .Field("_gearType", &GearBase::_gearType)
        .Property("GearType", &GearBase::GetGearType, &GearBase::SetGearType);
}

}  // namespace VIror
