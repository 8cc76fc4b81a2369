/*
 * Instantiates a directly referenced template during the enable itself and destroys the instance
 * on disable. Nothing is loaded here, so there is no late answer to cancel, and _prefabObj is all
 * that OnDisable needs from OnEnable.
 */
#include "XGame/Util/RefLoadPrefab.h"

#include "engine/lua/Register.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/DocumentAsset.h"

namespace VIror {

void RefLoadPrefab::OnEnable() {
    engine::Template* prefab = _prefab.Get();
    if (!prefab) return;
    engine::Transform* parent = _parent ? _parent.Get() : GetTransform();
    _prefabObj = engine::Instantiate(prefab, parent, false);
}

void RefLoadPrefab::OnDisable() {
    // Covers an enable that had no template and so made no instance.
    if (!_prefabObj) return;
    engine::Object::Destroy(_prefabObj.Get());
    _prefabObj.Reset();
}

ENGINE_REGISTER(RefLoadPrefab) {
    using R = RefLoadPrefab;
    engine::lua::Class<R>("VIror.RefLoadPrefab").Base<engine::Behaviour>()
        .Property("_prefab", [](const R* r) { return r->_prefab.Get(); }, [](R* r, engine::Template* t) { r->_prefab = t; })
        .Property("_parent", [](const R* r) { return r->_parent.Get(); }, [](R* r, engine::Transform* t) { r->_parent = t; });
}

}  // namespace VIror
