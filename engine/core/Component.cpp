/*
 * Links a component to its object's transform and takes it apart on destruction: closing callbacks
 * first, then the destroyed mark, then removal from the owning object's list, which frees it.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/detail/World.h"
#include "engine/lua/Register.h"

namespace engine {

Transform* Component::GetTransform() const { return m_gameObject ? m_gameObject->GetTransform() : nullptr; }

void Component::DestroyNow() {
    GameObject* go = m_gameObject;
    if (go == nullptr || dynamic_cast<Transform*>(this)) {  // a Transform goes only with its object
        if (go == nullptr) MarkDestroyed();
        return;
    }
    if (auto* b = dynamic_cast<Behaviour*>(this)) {
        if (b->m_enabledCalled) {
            // Cleared before the call, so disabling the behaviour inside OnDisable does not run
            // OnDisable again.
            b->m_enabledCalled = false;
            b->m_coroutines.clear();
            detail::Guarded([&] { b->OnDisable(); });
        }
        // Pairs with Awake: a behaviour that was never awoken gets no OnDestroy.
        if (b->m_awoken) detail::Guarded([&] { b->OnDestroy(); });
    }
    // Must precede the erase, after which this no longer exists.
    MarkDestroyed();
    auto& list = go->m_components;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == this; });
    if (it != list.end()) list.erase(it);  // deletes this
}


ENGINE_REGISTER(Component) {
    lua::Class<Component>("engine.Component").Base<Object>()
        .Property("gameObject", &Component::GetGameObject)
        .Property("transform", &Component::GetTransform);
}

}  // namespace engine
