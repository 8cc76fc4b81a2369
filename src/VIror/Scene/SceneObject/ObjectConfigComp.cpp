/*
 * Registers ObjectConfigComp for Lua, offering each of its five values under two names, an
 * underscored one marked document-only and a plain one, both bound to the same getter and setter.
 */
#include "VIror/Scene/SceneObject/ObjectConfigComp.h"

#include "engine/lua/Register.h"

namespace VIror {

ENGINE_REGISTER(ObjectConfigComp) {
    using M = ObjectConfigComp;
    // GetType and GetUserData return references to the component's own strings; the lambdas around
    // them return copies.
    engine::lua::Class<M>("VIror.ObjectConfigComp").Base<engine::Behaviour>()
        .Property("_type", [](const M& m) { return m.GetType(); }, &M::SetType)
        .Property("_configId", &M::GetConfigId, &M::SetConfigId)
        .Property("_userDataInt", &M::GetUserDataInt, &M::SetUserDataInt)
        .Property("_userData", [](const M& m) { return m.GetUserData(); }, &M::SetUserData)
        .Property("_centerPos", &M::GetCenterPos, &M::SetCenterPos)
        .Property("Type", [](const M& m) { return m.GetType(); }, &M::SetType)
        .Property("ConfigId", &M::GetConfigId, &M::SetConfigId)
        .Property("UserDataInt", &M::GetUserDataInt, &M::SetUserDataInt)
        .Property("UserData", [](const M& m) { return m.GetUserData(); }, &M::SetUserData)
        .Property("CenterPos", &M::GetCenterPos, &M::SetCenterPos)
        .DocumentOnly({"_type", "_configId", "_userDataInt", "_userData", "_centerPos"});
}

}  // namespace VIror
