/*
 * Maps components to sphere indices and carries visibility results back to them through a queue.
 * Each pass first drains the queue with the old index assignment, then rebuilds the assignment and
 * hands the spheres to the group, and last queues first states for new and moved components. That
 * order matters, because a queued index has meaning only under the assignment it was reported for.
 * m_SaveCullingList holds that assignment, while m_CullingList holds the current registrations.
 */
#include "VIror/Scene/CullingMgr.h"

#include <algorithm>

#include "VIror/Base/Scheduler.h"
#include "VIror/Scene/Culling.h"
#include "engine/lua/Register.h"
#include "engine/render/Camera.h"

namespace VIror {

namespace {
template <class T>
void EraseValue(std::vector<T*>& list, const T* value) {
    // Keeps the order of the remaining entries, so components before the removed one keep their
    // sphere index.
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}
}  // namespace

CullingMgr::~CullingMgr() { DropGroup(); }

engine::Camera* CullingMgr::GetCullingCamera() const { return m_Camera.Get(); }
void CullingMgr::SetCullingCamera(engine::Camera* camera) { m_Camera = camera; }

void CullingMgr::AddCulling(Culling* culling) {
    if (!culling) return;
    if (!m_CullingGroup) {
        m_CullingGroup = std::make_shared<engine::CullingGroup>();
        // The callback captures this, so DropGroup has to detach it before the manager goes away.
        m_CullingGroup->onStateChanged = [this](const engine::CullingGroupEvent& e) { onStateChanged(e); };
        Scheduler::Instance()->AddUpdate(this, false);
    }
    if (std::find(m_CullingList.begin(), m_CullingList.end(), culling) != m_CullingList.end()) return;
    m_CullingList.push_back(culling);
    m_AddCullingList.push_back(culling);
}

void CullingMgr::RemoveCulling(Culling* culling) {
    if (!culling) return;
    // The pointer is removed from each list that holds it, since the component may be destroyed
    // after this call.
    EraseValue(m_AddCullingList, culling);
    EraseValue(m_CullingList, culling);
    EraseValue(m_MovedList, culling);
    const int index = culling->cullingIndex;
    // The slot is emptied, not erased, so results still queued for other indices find their
    // components and those for this one are skipped. The comparison protects a slot that belongs
    // to another component.
    if (index >= 0 && index < static_cast<int>(m_SaveCullingList.size()) && m_SaveCullingList[index] == culling)
        m_SaveCullingList[index] = nullptr;
    if (m_CullingList.empty()) {
        // Does not create a scheduler merely to unregister from it.
        if (auto* s = Scheduler::InstanceIfCreated()) s->RemoveUpdate(this);
        DropGroup();
    }
}

void CullingMgr::DropGroup() {
    if (!m_CullingGroup) return;
    // GetCullingGroup shares ownership, so the group can outlive this reset; without its callback
    // it no longer reaches the manager.
    m_CullingGroup->onStateChanged = nullptr;
    m_CullingGroup->Dispose();
    m_CullingGroup.reset();
}

void CullingMgr::onStateChanged(const engine::CullingGroupEvent& e) {
    m_ResultList.push_back({e.index, e.hasBecomeVisible(), e.hasBecomeInvisible()});
}

void CullingMgr::OnUpdate(const std::any&) {
    // 1. The changes seen since the last pass, through the index assignment of that pass.
    for (size_t i = 0; i < m_ResultList.size(); ++i) {
        // A copy and an index are used because switching objects can enable or disable components
        // and so change the manager's lists.
        const CullingResult r = m_ResultList[i];
        if (r.index < 0 || r.index >= static_cast<int>(m_SaveCullingList.size())) continue;
        Culling* c = m_SaveCullingList[r.index];
        if (!c) continue;
        if (r.hasBecomeVisible) c->onVisibleChange(true);
        if (r.hasBecomeInvisible) c->onVisibleChange(false);
    }
    m_ResultList.clear();

    // Tested after the results, since applying them can remove the last component and drop the
    // group. Without a camera, new components wait in m_AddCullingList.
    if (!m_CullingGroup || !m_Camera) return;
    m_CullingGroup->SetTargetCamera(m_Camera.Get());

    const int n = static_cast<int>(m_CullingList.size());
    if (m_BoundingSpheres.empty()) {
        // At least 1024 slots, otherwise twice the count: 3 components get 1024 and 600 get 1200.
        const size_t length = 2 * n > 1024 ? 2 * n : 1024;
        m_BoundingSpheres.assign(length, {});
        m_SaveCullingList.assign(length, nullptr);
    } else if (static_cast<int>(m_BoundingSpheres.size()) < n) {
        // Grows to twice the count: 1025 components in 1024 slots give 2050. Old contents can go,
        // as the loop below fills the first n again.
        m_BoundingSpheres.assign(2 * n, {});
        m_SaveCullingList.assign(2 * n, nullptr);
    }

    // With A, B and C at 0, 1 and 2, removing B moves C to 1: it joins m_MovedList, and slot 2 is
    // cleared afterwards.
    for (int i = 0; i < n; ++i) {
        Culling* c = m_CullingList[i];
        // A component that moved to another sphere must not keep the state of the sphere it takes
        // over: it is looked up again below, like a new one.
        if (c->cullingIndex >= 0 && c->cullingIndex != i) m_MovedList.push_back(c);
        c->cullingIndex = i;
        m_BoundingSpheres[i] = c->GetBoundingSphere();
        m_SaveCullingList[i] = c;
    }
    // Slots past the count held components that have left or moved down.
    std::fill(m_SaveCullingList.begin() + n, m_SaveCullingList.end(), nullptr);

    m_CullingGroup->SetBoundingSpheres(m_BoundingSpheres.data(), static_cast<int>(m_BoundingSpheres.size()));
    m_CullingGroup->SetBoundingSphereCount(n);

    auto lookUp = [this](const Culling* c) {
        if (c->cullingIndex < 0) return;
        const bool visible = m_CullingGroup->IsVisible(c->cullingIndex);
        // Exactly one flag is set, so the next pass applies a state even when the component turns
        // out to be hidden.
        m_ResultList.push_back({c->cullingIndex, visible, !visible});
    };
    for (const Culling* c : m_AddCullingList) lookUp(c);
    m_AddCullingList.clear();
    for (const Culling* c : m_MovedList) lookUp(c);
    m_MovedList.clear();
}

ENGINE_REGISTER(CullingMgr) {
    using M = CullingMgr;
    // A call to OnUpdate from Lua runs a whole pass and empties the queue.
    engine::lua::Class<M>("VIror.CullingMgr")
        .StaticProperty("Instance", [] { return CullingMgr::Instance(); })
        .Method("AddCulling", &M::AddCulling)
        .Method("RemoveCulling", &M::RemoveCulling)
        .Method("OnUpdate", [](M& m, std::any param) { m.OnUpdate(param); })
        .Property("cullingCamera", &M::GetCullingCamera, &M::SetCullingCamera)
        .Property("cullingGroup", &M::GetCullingGroup);
    engine::lua::Class<M::CullingResult>("VIror.CullingMgr.CullingResult")
        .Constructor<>()
        .Field("index", &M::CullingResult::index)
        .Field("hasBecomeVisible", &M::CullingResult::hasBecomeVisible)
        .Field("hasBecomeInvisible", &M::CullingResult::hasBecomeInvisible);
}

}  // namespace VIror
