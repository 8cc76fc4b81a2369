/*
 * Switches a list of objects on and off together and gives access to them by index. The list holds
 * references, not ownership, and entries whose object is gone keep their place, so the indices of
 * the others do not shift. Adding or removing an object leaves its active state alone; only
 * SetActive changes it.
 */
#include "VIror/Scene/Gear/GearActive.h"

#include <algorithm>

#include "VIror/Base/Log/XDebug.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"

namespace VIror {

void GearActive::AddGameObject(engine::GameObject* obj) {
    if (!obj) return;
    // A linear search keeps each object listed once.
    for (const auto& r : _gameObjectList)
        if (r.Get() == obj) return;
    _gameObjectList.emplace_back(obj);
}

void GearActive::RemoveGameObject(engine::GameObject* obj) {
    if (!obj) return;
    auto it = std::find_if(_gameObjectList.begin(), _gameObjectList.end(), [&](const auto& r) { return r.Get() == obj; });
    // Later entries move down by one, so indices held by callers change.
    if (it != _gameObjectList.end()) _gameObjectList.erase(it);
}

void GearActive::SetActive(bool active) {
    for (const auto& r : _gameObjectList) {
        if (engine::GameObject* go = r.Get()) {
            go->SetActive(active);
        } else {
            // The qualifier is needed because GetGameObject(int) in this class hides the inherited
            // overload without arguments.
            const engine::GameObject* self = Component::GetGameObject();
            XDebug::LogError("GearActive.SetActive gameObject == null name:{0} type:{1}",
                             self ? self->GetName() : std::string(), _gearType);
        }
    }
}

engine::GameObject* GearActive::GetGameObject(int index) const {
    // With 3 entries, indices 0 to 2 are valid; -1 and 3 give null, as does an empty entry.
    if (index < 0 || index >= static_cast<int>(_gameObjectList.size())) return nullptr;
    return _gameObjectList[index].Get();
}

engine::Vector3 GearActive::GetLocalPosition(int index) const {
    const engine::GameObject* go = GetGameObject(index);
    // A zero vector can mean a missing object or a real position at the origin; GetGameObject
    // tells them apart.
    return go ? go->GetTransform()->GetLocalPosition() : engine::Vector3{};
}

engine::Vector3 GearActive::GetWorldPosition(int index) const {
    const engine::GameObject* go = GetGameObject(index);
    return go ? go->GetTransform()->GetPosition() : engine::Vector3{};
}

ENGINE_REGISTER(GearActive) {
    using G = GearActive;
    // Lua indices are passed on unchanged, so the first object is 0.
    engine::lua::Class<G>("VIror.GearActive").Base<GearBase>()
        .Field("_gameObjectList", &G::_gameObjectList)
        .Method("AddGameObject", &G::AddGameObject)
        .Method("RemoveGameObject", &G::RemoveGameObject)
        .Method("SetActive", &G::SetActive)
        .Method("GetGameObject", [](const G& g, int index) { return g.GetGameObject(index); })
        .Method("GetLocalPosition", &G::GetLocalPosition)
        .Method("GetWorldPosition", &G::GetWorldPosition)
        .DocumentOnly({"_gameObjectList"});
}

}  // namespace VIror
