#pragma once
// Switches a list of objects on or off together. An entry whose object was destroyed is logged by
// SetActive and skipped by every operation. Main thread only.
#include <vector>

#include "VIror/Scene/Gear/GearBase.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

namespace VIror {

class GearActive : public GearBase {
public:
    const char* GetTypeName() const override { return "GearActive"; }

    std::vector<engine::Ref<engine::GameObject>> _gameObjectList;

    // Appends obj unless listed already (null is ignored).
    void AddGameObject(engine::GameObject* obj);
    // Removes the first occurrence of obj.
    void RemoveGameObject(engine::GameObject* obj);
    virtual void SetActive(bool active);
    // The object at index; null outside the list or when it was destroyed.
    engine::GameObject* GetGameObject(int index) const;
    // Its local or world position; zero outside the list or when it was destroyed.
    engine::Vector3 GetLocalPosition(int index) const;
    engine::Vector3 GetWorldPosition(int index) const;
};

}  // namespace VIror
