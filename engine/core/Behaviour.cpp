#include "engine/core/Behaviour.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/detail/World.h"
#include "engine/lua/Register.h"

namespace engine {

namespace {
uint64_t g_nextBehaviourOrder = 0;
}

Behaviour::Behaviour() : m_order(g_nextBehaviourOrder++) {
    m_hotFlags = kEnabledBit;
    auto& w = detail::World::Get();
    for (uint32_t& slot : m_slots) slot = kNoSlot;
    for (auto list : {detail::kAllList, detail::kStartList, detail::kUpdateList, detail::kLateUpdateList,
                      detail::kGUIList})
        w.Join(this, list);
}

Behaviour::~Behaviour() {
    auto& w = detail::World::Get();
    for (int list = 0; list < detail::kPassListCount; ++list) w.Leave(this, static_cast<detail::PassList>(list));
}

void Behaviour::SetEnabled(bool enabled) {
    if (IsEnabled() == enabled) return;
    Put(kEnabledBit, enabled);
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
    auto& w = detail::World::Get();
    if (!w.In(this, detail::kCoroutineList)) w.Join(this, detail::kCoroutineList);
    return id;
}

void Behaviour::StopCoroutine(int id) {
    for (auto& c : m_coroutines)
        if (c.id == id) c.routine = nullptr;  // swept on the next resume
}

void Behaviour::StopAllCoroutines() {
    for (auto& c : m_coroutines) c.routine = nullptr;
}

namespace {
// Stands in a coroutine's place while its routine runs: the routine is moved out (a copy could
// allocate each frame), and it goes back only if the marker is still there afterwards, that is,
// if the routine was not stopped meanwhile.
struct Running {
    bool operator()() const { return true; }
};
}  // namespace

void Behaviour::ResumeCoroutines() {
    // A routine may start or stop others: walk by index over the ones present now.
    const size_t n = m_coroutines.size();
    for (size_t i = 0; i < n && i < m_coroutines.size(); ++i) {
        if (!IsActiveAndEnabled()) return;
        if (!m_coroutines[i].routine) continue;
        const int id = m_coroutines[i].id;
        Routine r = std::exchange(m_coroutines[i].routine, Running{});  // the list may grow while it runs
        bool again = false;
        detail::Guarded([&] { again = r(); });
        if (i < m_coroutines.size() && m_coroutines[i].id == id && m_coroutines[i].routine.target<Running>())
            m_coroutines[i].routine = again ? std::move(r) : nullptr;
    }
    std::erase_if(m_coroutines, [](const Coroutine& c) { return !c.routine; });
}

ENGINE_REGISTER(Behaviour) {
    lua::Class<Behaviour>("engine.Behaviour").Base<Component>()
        .Property("enabled", &Behaviour::IsEnabled, &Behaviour::SetEnabled)
        .Property("isActiveAndEnabled", &Behaviour::IsActiveAndEnabled);
}

}  // namespace engine
