/*
 * Tests the components of an object or its hierarchy against a type predicate, either to gather
 * the matches or to switch the objects that carry one. Both gathering queries fill a shared
 * scratch list and return a pointer to it, which the caller does not own. The script bindings
 * build the predicate from a class path and copy the list at once, so later queries cannot change
 * what a script received.
 */
#include "XGame/Util/ComponentUtil.h"

#include <optional>
#include <string>

#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

bool Carries(const engine::GameObject* go, const ComponentUtil::ComponentType& t) {
    for (auto& c : go->GetAllComponents())
        if (!c->IsDestroyed() && t(c.get())) return true;
    return false;
}

void Collect(engine::GameObject* go, const ComponentUtil::ComponentType& t, bool includeInActive,
             std::vector<engine::Component*>& out) {
    // Stopping here skips the whole branch, which loses nothing: the descendants of an inactive
    // object are inactive in the hierarchy too.
    if (!includeInActive && !go->IsActiveInHierarchy()) return;
    for (auto& c : go->GetAllComponents())
        if (!c->IsDestroyed() && t(c.get())) out.push_back(c.get());
    // For A with children B and C, and D under B, the matches are appended in the order A, B, D,
    // C.
    for (engine::Transform* child : go->GetTransform()->GetChildren()) Collect(child->GetGameObject(), t, includeInActive, out);
}

void SetActiveInHierarchy(engine::GameObject* go, const ComponentUtil::ComponentType& t, bool active) {
    // The children list may change while objects switch (their callbacks run): walk a copy.
    const std::vector<engine::Transform*> children = go->GetTransform()->GetChildren();
    // The parent switches before its children, and the walk goes on below an object that does not
    // match, so deeper matches are still reached.
    if (Carries(go, t)) go->SetActive(active);
    for (engine::Transform* child : children)
        if (!child->IsDestroyed()) SetActiveInHierarchy(child->GetGameObject(), t, active);
}

}  // namespace

std::vector<engine::Component*>* ComponentUtil::GetComponents(engine::GameObject* obj, const ComponentType& t) {
    if (!obj) return nullptr;
    // Taken after the null check, so a call with a null object does not use up a list that an
    // earlier caller may still be reading.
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

namespace {

// Scripts name a component type by its class path ("VIror.SceneObjectComp"); subclasses match.
ComponentUtil::ComponentType TypeByPath(const std::string& path) {
    const engine::lua::ClassInfo* want = engine::lua::Registry::Get().FindByPath(path);
    // The path is resolved before the query starts, so an unknown one throws even when the object
    // is null.
    if (!want) throw engine::Error("unknown component type '" + path + "'");
    return [want](const engine::Component* c) {
        // The lookup uses the component's dynamic type; a component whose class the registry does
        // not find counts as no match.
        const engine::lua::ClassInfo* cls = engine::lua::Registry::Get().Find(typeid(*c));
        return cls && cls->IsA(want);
    };
}

std::optional<std::vector<engine::Component*>> Copy(const std::vector<engine::Component*>* list) {
    // Keeps a null object (no value) distinct from an object without matches (an empty list).
    if (!list) return std::nullopt;
    return *list;
}

}  // namespace

ENGINE_REGISTER(ComponentUtil) {
    using M = ComponentUtil;
    engine::lua::Class<M>("VIror.ComponentUtil")
        .Static("GetComponents",
                [](engine::GameObject* obj, const std::string& t) { return Copy(M::GetComponents(obj, TypeByPath(t))); })
        .Static("GetComponentsInChildren",
                [](engine::GameObject* obj, const std::string& t, bool includeInActive) {
                    return Copy(M::GetComponentsInChildren(obj, TypeByPath(t), includeInActive));
                })
        .Static("SetActiveSelfChildren", [](engine::GameObject* obj, const std::string& t, bool active) {
            M::SetActiveSelfChildren(obj, TypeByPath(t), active);
        });
}

}  // namespace VIror
