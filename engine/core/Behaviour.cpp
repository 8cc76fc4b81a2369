#include "engine/core/Behaviour.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/detail/World.h"
#include "engine/lua/Register.h"

namespace engine {

Behaviour::Behaviour() {
    auto& w = detail::World::Get();
    w.behaviours.push_back(this);
}

Behaviour::~Behaviour() {
    auto& w = detail::World::Get();
    // Newest behaviours sit at the back: search from there.
    for (auto it = w.behaviours.rbegin(); it != w.behaviours.rend(); ++it)
        if (*it == this) {
            *it = nullptr;
            w.behavioursDirty = true;
            break;
        }
}

bool Behaviour::IsActiveAndEnabled() const {
    return m_enabled && !IsDestroyed() && GetGameObject() && GetGameObject()->IsActiveInHierarchy();
}

void Behaviour::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    GameObject* go = GetGameObject();
    if (!go || !go->IsActiveInHierarchy()) return;
    if (enabled && !m_enabledCalled) {
        if (!m_awoken) {
            m_awoken = true;
            detail::Guarded([&] { Awake(); });
        }
        m_enabledCalled = true;
        detail::Guarded([&] { OnEnable(); });
    } else if (!enabled && m_enabledCalled) {
        m_enabledCalled = false;
        m_coroutines.clear();
        detail::Guarded([&] { OnDisable(); });
    }
}

namespace {
int g_nextCoroutineId = 1;
}

int Behaviour::StartCoroutine(Routine routine) {
    if (!routine || !IsActiveAndEnabled()) return 0;
    if (!routine()) return 0;
    int id = g_nextCoroutineId++;
    m_coroutines.push_back({id, std::move(routine)});
    return id;
}

void Behaviour::StopCoroutine(int id) {
    for (auto& c : m_coroutines)
        if (c.id == id) c.routine = nullptr;  // swept on the next resume
}

void Behaviour::StopAllCoroutines() {
    for (auto& c : m_coroutines) c.routine = nullptr;
}

void Behaviour::ResumeCoroutines() {
    // A routine may start or stop others: walk by index over the ones present now.
    const size_t n = m_coroutines.size();
    for (size_t i = 0; i < n && i < m_coroutines.size(); ++i) {
        if (!IsActiveAndEnabled()) return;
        Routine r = m_coroutines[i].routine;  // copy: the list may grow while it runs
        if (!r) continue;
        bool again = false;
        detail::Guarded([&] { again = r(); });
        if (!again && i < m_coroutines.size()) m_coroutines[i].routine = nullptr;
    }
    std::erase_if(m_coroutines, [](const Coroutine& c) { return !c.routine; });
}

ENGINE_REGISTER(Behaviour) {
    lua::Class<Behaviour>("engine.Behaviour").Base<Component>()
        .Property("enabled", &Behaviour::IsEnabled, &Behaviour::SetEnabled)
        .Property("isActiveAndEnabled", &Behaviour::IsActiveAndEnabled);
}

}  // namespace engine
