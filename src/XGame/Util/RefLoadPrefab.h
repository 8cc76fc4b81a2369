#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Fwd.h"

namespace VIror {

// Keeps one instance of the referenced template under _parent (or its own object) between each
// enable and the next disable. Without a template it does nothing. Main thread only.
class RefLoadPrefab : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "RefLoadPrefab"; }
    void OnEnable() override;
    void OnDisable() override;
    engine::GameObject* GetInstance() const { return _prefabObj.Get(); }

    engine::Ref<engine::Template> _prefab;
    engine::Ref<engine::Transform> _parent;

private:
    engine::Ref<engine::GameObject> _prefabObj;
};

}  // namespace VIror
