/*
 * Holds two strings, two integers and a position, each behind a getter and a setter that neither
 * checks the value nor reports the change.
 */
#pragma once
// Configuration values that scene objects carry for the scripts. No behaviour.
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace VIror {

class ObjectConfigComp : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "ObjectConfigComp"; }

    // Refers to the member itself, so a later SetType changes what a holder of the reference
    // reads; copy the string to keep its value.
    const std::string& GetType() const { return _type; }
    void SetType(std::string v) { _type = std::move(v); }
    int GetConfigId() const { return _configId; }
    void SetConfigId(int v) { _configId = v; }
    int GetUserDataInt() const { return _userDataInt; }
    void SetUserDataInt(int v) { _userDataInt = v; }
    const std::string& GetUserData() const { return _userData; }
    void SetUserData(std::string v) { _userData = std::move(v); }
    engine::Vector3 GetCenterPos() const { return _centerPos; }
    void SetCenterPos(engine::Vector3 v) { _centerPos = v; }

private:
    std::string _type;
    int _configId = 0;
    int _userDataInt = 0;
    std::string _userData;
    engine::Vector3 _centerPos;
};

}  // namespace VIror
