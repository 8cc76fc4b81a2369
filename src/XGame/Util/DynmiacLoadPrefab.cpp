/*
 * Requests the template on enable, instantiates it when the answer arrives and undoes both on
 * disable. _assetObject records the claim and _prefabObj the instance; OnDisable looks at each
 * separately, because a claim can exist without an instance.
 */
#include "XGame/Util/DynmiacLoadPrefab.h"

#include "VIror/Core/AssetManager/AssetManager.h"
#include "engine/lua/Register.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/DocumentAsset.h"

namespace VIror {

// One identity per component (owner this, fixed key), so the cancel in OnDisable matches the
// request of OnEnable; the weak handle keeps an answer away from a component that is gone.
AssetsLoadCallback DynmiacLoadPrefab::Callback() {
    engine::Ref<DynmiacLoadPrefab> self(this);
    return AssetsLoadCallback(
        [self](const std::string& name, AssetObject* handle, const std::any& param) {
            if (DynmiacLoadPrefab* live = self.Get()) live->OnAssetsLoad(name, handle, param);
        },
        this, 1);
}

void DynmiacLoadPrefab::OnEnable() {
    if (_prefabPath.empty()) return;
    AssetManager::Instance()->LoadAssetAsync(_prefabPath, Callback(), std::any(this), engine::AssetType::Template);
}

void DynmiacLoadPrefab::OnAssetsLoad(const std::string&, AssetObject* assetObject, const std::any&) {
    if (!assetObject) return;
    if (!IsActiveAndEnabled() || _assetObject) return;  // not ours to hold any more, or already held
    // The claim is taken before the cast below, so an asset that is not a template is also held
    // until OnDisable gives it back.
    assetObject->Retain();
    _assetObject = AssetObjectRef(assetObject);
    auto* prefab = assetObject->assetAs<engine::Template>();
    if (!prefab) return;
    engine::Transform* parent = _parent ? _parent.Get() : GetTransform();
    _prefabObj = engine::Instantiate(prefab, parent, false);
}

void DynmiacLoadPrefab::OnDisable() {
    if (_assetObject) {
        // The field is emptied before the claim is given back, so it no longer names the asset
        // while Release runs.
        AssetObjectRef held = _assetObject;
        _assetObject.Reset();
        held.Release();
    }
    // Without an instance the load may still be pending, so it is cancelled with the same path and
    // an equal callback. The InstanceIfCreated test keeps a disable from creating the manager
    // merely to cancel.
    if (!_prefabObj) {
        if (!_prefabPath.empty() && AssetManager::InstanceIfCreated())
            AssetManager::Instance()->CancelLoadAsync(_prefabPath, Callback());
        return;
    }
    engine::Object::Destroy(_prefabObj.Get());
    _prefabObj.Reset();
}

ENGINE_REGISTER(DynmiacLoadPrefab) {
    using D = DynmiacLoadPrefab;
    engine::lua::Class<D>("VIror.DynmiacLoadPrefab").Base<engine::Behaviour>()
        .Property("_prefab", [](const D* d) { return d->_prefab.Get(); }, [](D* d, engine::Template* t) { d->_prefab = t; })
        .Property("_parent", [](const D* d) { return d->_parent.Get(); }, [](D* d, engine::Transform* t) { d->_parent = t; })
        .Field("_prefabPath", &D::_prefabPath)
        .Method("OnAssetsLoad", &D::OnAssetsLoad);
}

}  // namespace VIror
