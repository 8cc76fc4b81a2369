/*
 * Routes a switch request for a gear type to the entities filed under it. Awake joins the groups
 * found below its object, and others come in through AddGearGroup. Both switching calls pass
 * UpdateResultMap first and then walk the entities of the type. Membership is held on both sides,
 * as the group's flag and manager reference and as entries in the type map, so joining, leaving
 * and destruction update both.
 */
#include "VIror/Scene/Gear/GearActiveGroupMgr.h"

#include <algorithm>

#include "VIror/Scene/Gear/GearActiveGroup.h"
#include "VIror/Scene/Gear/GearEntity.h"
#include "engine/core/Debug.h"
#include "engine/lua/Register.h"

namespace VIror {

void GearActiveGroupMgr::Awake() {
    std::vector<GearActiveGroup*> groups;
    GetGameObject()->GetComponentsInChildren<GearActiveGroup>(groups, true);
    for (GearActiveGroup* g : groups) AddGearGroup(g);
}

void GearActiveGroupMgr::OnDestroy() {
    for (const auto& [type, list] : _type2GearListMap)
        for (const auto& e : list)
            if (GearActiveGroup* g = e ? e->group.Get() : nullptr) {
                // Several entities can share one group, so a later pass may find the reference
                // already reset. The comparison leaves a reference to another manager alone.
                if (g->m_manager.Get() == this) g->m_manager.Reset();
                g->_bInGroup = false;
            }
    _type2GearListMap.clear();
    _type2ResultMap.clear();
}

void GearActiveGroupMgr::AddGearGroup(GearActiveGroup* gear) {
    if (!gear || gear->_bInGroup) return;
    gear->_bInGroup = true;
    gear->m_manager = this;
    // The getter is used rather than the field because its first call binds the entities to the
    // group, which ForEachEntity requires.
    for (const auto& e : gear->GetEntityList()) {
        if (!e || e->gearType.empty()) continue;
        _type2GearListMap[e->gearType].push_back(e);
        // If "door" was last set to false, an entity of that type joining now is switched off
        // here; a type never asked for leaves its objects as they are.
        if (auto it = _type2ResultMap.find(e->gearType); it != _type2ResultMap.end()) e->SetActive(it->second);
    }
}

void GearActiveGroupMgr::RemoveGearGroup(GearActiveGroup* gear) {
    if (!gear || !gear->_bInGroup) return;
    gear->_bInGroup = false;
    gear->m_manager.Reset();
    for (const auto& e : gear->_entityList) {
        if (!e || e->gearType.empty()) continue;
        auto it = _type2GearListMap.find(e->gearType);
        if (it == _type2GearListMap.end()) continue;
        auto& list = it->second;
        // Handles compare by pointer, so only this very entity goes, along with any repeated
        // entries of it.
        list.erase(std::remove(list.begin(), list.end(), e), list.end());
    }
}

// Answers whether the caller must go on and switch. A first request for false is stored and
// answers true, the same request again answers false, and with force it answers true once more.
bool GearActiveGroupMgr::UpdateResultMap(const std::string& type, bool active, bool force) {
    auto it = _type2ResultMap.find(type);
    if (it != _type2ResultMap.end() && !force && it->second == active) return false;
    _type2ResultMap[type] = active;
    return true;
}

namespace {
// The entity when it and its group are alive; otherwise the error is logged.
template <class Apply>
void ForEachEntity(const std::vector<std::shared_ptr<GearEntity>>* list, const char* message, const std::string& type,
                   Apply apply) {
    // No list means no entity of the type has joined; the state was stored before this call and
    // waits for later groups.
    if (!list) return;
    // A switch may join or leave groups: walk a copy of the handles.
    const std::vector<std::shared_ptr<GearEntity>> walk = *list;
    for (const auto& e : walk) {
        if (!e || !e->group) {
            engine::Debug::LogError(message + type);
            continue;
        }
        apply(*e);
    }
}
}  // namespace

void GearActiveGroupMgr::SetGroupActive(const std::string& type, bool active, bool force) {
    if (!UpdateResultMap(type, active, force)) return;
    auto it = _type2GearListMap.find(type);
    ForEachEntity(it == _type2GearListMap.end() ? nullptr : &it->second, "SetGroupActive gear == null type:", type,
                  [&](GearEntity& e) { e.SetActive(active); });
}

void GearActiveGroupMgr::SetGroupActiveFade(const std::string& type, bool active, SpriteFadeType fadeType,
                                            float fadeTime) {
    // The remembered state is shared with SetGroupActive, so a fade to a state already set there
    // at once does nothing.
    if (!UpdateResultMap(type, active, false)) return;
    auto it = _type2GearListMap.find(type);
    ForEachEntity(it == _type2GearListMap.end() ? nullptr : &it->second, "SetGroupActiveFade gear == null type:", type,
                  [&](GearEntity& e) { e.SetActiveFade(active, fadeType, fadeTime); });
}

ENGINE_REGISTER(GearActiveGroupMgr) {
    using M = GearActiveGroupMgr;
    engine::lua::Class<M>("VIror.GearActiveGroupMgr").Base<engine::Behaviour>()
        .Method("SetGroupActive", &M::SetGroupActive)
        .Method("SetGroupActiveFade", &M::SetGroupActiveFade);
}

}  // namespace VIror
