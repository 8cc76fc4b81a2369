#include "XGame/Util/ComponentUtil.h"

namespace VIror {

namespace {

bool Carries(const engine::GameObject* go, const ComponentUtil::ComponentType& t) {
    for (auto& c : go->GetAllComponents())
        if (!c->IsDestroyed() && t(c.get())) return true;
    return false;
}

void Collect(engine::GameObject* go, const ComponentUtil::ComponentType& t, bool includeInActive,
             std::vector<engine::Component*>& out) {
    if (!includeInActive && !go->IsActiveInHierarchy()) return;
    for (auto& c : go->GetAllComponents())
        if (!c->IsDestroyed() && t(c.get())) out.push_back(c.get());
    for (engine::Transform* child : go->GetTransform()->GetChildren()) Collect(child->GetGameObject(), t, includeInActive, out);
}

void SetActiveInHierarchy(engine::GameObject* go, const ComponentUtil::ComponentType& t, bool active) {
    // The children list may change while objects switch (their callbacks run): walk a copy.
    const std::vector<engine::Transform*> children = go->GetTransform()->GetChildren();
    if (Carries(go, t)) go->SetActive(active);
    for (engine::Transform* child : children)
        if (!child->IsDestroyed()) SetActiveInHierarchy(child->GetGameObject(), t, active);
}

}  // namespace

std::vector<engine::Component*>* ComponentUtil::GetComponents(engine::GameObject* obj, const ComponentType& t) {
    if (!obj) return nullptr;
    auto& list = tempBuffered.GetNext();
    list.clear();
    for (auto& c : obj->GetAllComponents())
        if (!c->IsDestroyed() && t(c.get())) list.push_back(c.get());
    return &list;
}

std::vector<engine::Component*>* ComponentUtil::GetComponentsInChildren(engine::GameObject* obj, const ComponentType& t,
                                                                        bool includeInActive) {
    if (!obj) return nullptr;
    auto& list = tempBuffered.GetNext();
    list.clear();
    Collect(obj, t, includeInActive, list);
    return &list;
}

void ComponentUtil::SetActiveSelfChildren(engine::GameObject* obj, const ComponentType& t, bool active) {
    if (!obj) return;
    SetActiveInHierarchy(obj, t, active);
}

}  // namespace VIror
