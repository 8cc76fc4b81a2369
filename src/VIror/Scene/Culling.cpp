/*
 * Turns a visibility decision from CullingMgr into active and enabled states. Enabling the
 * component registers it, the manager reads its sphere through GetBoundingSphere, and results come
 * back through onVisibleChange. The last reported visibility is stored apart from the alwaysCull
 * flag, so either can change without losing the other.
 */
#include "VIror/Scene/Culling.h"

#include <algorithm>

#include "VIror/Scene/CullingMgr.h"
#include "engine/core/Debug.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace VIror {

void Culling::AddGameObject(engine::GameObject* obj) {
    if (!obj) return;
    for (const auto& r : _gameObjectList)
        if (r.Get() == obj) return;
    _gameObjectList.emplace_back(obj);
    obj->SetActive(_visible);
}

void Culling::RemoveGameObject(engine::GameObject* obj) {
    // Without this test, null would match a listed entry whose Get() gives null.
    if (!obj) return;
    auto it = std::find_if(_gameObjectList.begin(), _gameObjectList.end(), [&](const auto& r) { return r.Get() == obj; });
    if (it != _gameObjectList.end()) _gameObjectList.erase(it);
}

void Culling::SetAlwaysCull(bool v) {
    _bAlwaysCull = v;
    // Applies the stored visibility again, so clearing the flag brings back the last reported
    // state without waiting for a new event.
    onVisibleChange(_visible);
}

engine::BoundingSphere Culling::GetBoundingSphere() const {
    // The centre is a 2D offset in local space: (2, 0) on an unrotated, unscaled object at (10, 5,
    // 0) gives (12, 5, 0).
    const engine::Vector3 local{_bounding.center.x, _bounding.center.y, 0};
    const engine::Transform* t = GetTransform();
    return {t ? t->TransformPoint(local) : local, _bounding.radius};
}

void Culling::onVisibleChange(bool visible) {
    _visible = visible;
    // Only the combined result is masked: with visible true and alwaysCull set, _visible stays
    // true while everything is switched off.
    const bool shown = visible && !_bAlwaysCull;
    for (const auto& r : _gameObjectList) {
        if (engine::GameObject* go = r.Get()) {
            go->SetActive(shown);
        } else {
            // The empty entry stays in the list, so it is logged again at each change, and the
            // loop goes on with the others.
            engine::GameObject* self = GetGameObject();
            engine::Debug::LogError("onVisibleChange obj == null" + (self ? self->GetName() : std::string()));
        }
    }
    if (!_cullAnimation) return;
    engine::GameObject* self = GetGameObject();
    if (!self) return;
    // The mesh renderer follows only when there is a skeletal animation beside it; the particle
    // renderer is handled on its own.
    if (auto* anim = self->GetComponent<engine::SkeletonAnimation>()) {
        anim->SetEnabled(shown);
        if (auto* mesh = self->GetComponent<engine::MeshRenderer>()) mesh->SetEnabled(shown);
    }
    if (auto* particles = self->GetComponent<engine::ParticleSystemRenderer>()) particles->SetEnabled(shown);
}

void Culling::OnEnable() { CullingMgr::Instance()->AddCulling(this); }

void Culling::OnDisable() {
    // The manager uses cullingIndex to clear its slot, so the reset comes after the removal. With
    // -1, a component enabled again counts as new and not as moved.
    CullingMgr::Instance()->RemoveCulling(this);
    cullingIndex = -1;
}

ENGINE_REGISTER(Culling) {
    using C = Culling;
    // Writing _bAlwaysCull from Lua only stores the flag, whereas the alwaysCull property also
    // applies it.
    engine::lua::Class<C>("VIror.Culling").Base<engine::Behaviour>()
        .Field("_bounding", &C::_bounding)
        .Field("_gameObjectList", &C::_gameObjectList)
        .Field("_cullAnimation", &C::_cullAnimation)
        .Field("cullingIndex", &C::cullingIndex)
        .Field("_visible", &C::_visible)
        .Field("_bAlwaysCull", &C::_bAlwaysCull)
        .Method("AddGameObject", &C::AddGameObject)
        .Method("RemoveGameObject", &C::RemoveGameObject)
        .Property("cullAnimation", &C::GetCullAnimation, &C::SetCullAnimation)
        .Property("radius", &C::GetRadius, &C::SetRadius)
        .Property("center", &C::GetCenter, &C::SetCenter)
        .Property("alwaysCull", &C::GetAlwaysCull, &C::SetAlwaysCull)
        .Method("GetBoundingSphere", &C::GetBoundingSphere)
        .DocumentOnly({"_bounding", "_gameObjectList", "_cullAnimation", "_visible", "_bAlwaysCull"});
}

}  // namespace VIror
