#pragma once
// The base of the single gears: a component the scripts find on an object by its gear type (a text
// tag set in the scene) and drive directly. Main thread only.
#include <string>

#include "engine/core/Behaviour.h"

namespace VIror {

class GearBase : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "GearBase"; }

    std::string _gearType;
    const std::string& GetGearType() const { return _gearType; }
    void SetGearType(const std::string& type) { _gearType = type; }
};

}  // namespace VIror
