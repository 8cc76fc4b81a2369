#pragma once
#include <any>
#include <string>

#include "VIror/Core/AssetManager/AssetObject.h"
#include "VIror/Core/AssetManager/AssetObjectRef.h"
#include "VIror/Core/AssetManager/AssetsLoadCallback.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Fwd.h"

namespace VIror {

// Keeps one instance of the template at _prefabPath under _parent (or its own object) while it is
// enabled: each enable loads the template asynchronously through the asset cache and instantiates
// it, keeping one claim on it while the instance lives; each disable destroys the instance, gives the
// claim back, and cancels a load that has not answered, so a late answer never instantiates into a
// disabled or destroyed holder. Main thread only.
class DynmiacLoadPrefab : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "DynmiacLoadPrefab"; }

    void OnEnable() override;
    void OnDisable() override;
    void OnAssetsLoad(const std::string& name, AssetObject* assetObject, const std::any& param);

    engine::GameObject* GetInstance() const { return _prefabObj.Get(); }
    bool HoldsClaim() const { return static_cast<bool>(_assetObject); }

    engine::Ref<engine::Template> _prefab;  // kept for the editor and the scripts; not used here
    engine::Ref<engine::Transform> _parent;
    std::string _prefabPath;

private:
    AssetsLoadCallback Callback();
    engine::Ref<engine::GameObject> _prefabObj;
    AssetObjectRef _assetObject;
};

}  // namespace VIror
