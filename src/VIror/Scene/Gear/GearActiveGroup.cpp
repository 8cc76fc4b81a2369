/*
 * Ties a group of gear entities to one manager over the component's life. Start looks for the
 * current scene's manager only if nothing has joined the group before, OnDisable passes on to the
 * entities, and OnDestroy leaves the manager remembered at joining. Lua sees the list both as
 * shared entities and as copied values.
 */
#include "VIror/Scene/Gear/GearActiveGroup.h"

#include "VIror/Scene/Gear/GearActiveGroupMgr.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/lua/Register.h"

namespace VIror {

const GearActiveGroup::EntityList& GearActiveGroup::GetEntityList() {
    if (!_bInitEntityList) {
        _bInitEntityList = true;
        // The manager skips and logs an entity whose group is null, so this back reference must be
        // set before a switch reaches it.
        for (const auto& e : _entityList)
            if (e) e->group = this;
    }
    return _entityList;
}

GearActiveGroupMgr* GearActiveGroup::GetJoinedManager() const { return _bInGroup ? m_manager.Get() : nullptr; }

void GearActiveGroup::Start() {
    if (_bInGroup) return;
    TilemapScene* scene = SceneContext::CurrentTilemapSceneRaw.Get();
    if (GearActiveGroupMgr* mgr = scene ? scene->GetGearActiveGroupMgr() : nullptr) mgr->AddGearGroup(this);
}

void GearActiveGroup::OnDisable() {
    for (const auto& e : _entityList)
        if (e) e->OnDisable();
}

void GearActiveGroup::OnDestroy() {
    // The manager joined, not the current scene's: the scene may have changed since.
    if (GearActiveGroupMgr* mgr = GetJoinedManager()) mgr->RemoveGearGroup(this);
    _bInGroup = false;
    m_manager.Reset();
}

ENGINE_REGISTER(GearActiveGroup) {
    using G = GearActiveGroup;
    engine::lua::Class<G>("VIror.GearActiveGroup").Base<engine::Behaviour>()
        .Property("entityList", [](G& g) { return g.GetEntityList(); }, &G::SetEntityList)
        .Property(
            "_entityList",
            [](const G& g) {
                std::vector<GearEntity> out;
                // A null entry is read as a default entity, which keeps the positions of the
                // others.
                for (const auto& e : g._entityList) out.push_back(e ? *e : GearEntity{});
                return out;
            },
            [](G& g, const std::vector<GearEntity>& in) {
                g._entityList.clear();
                // Each value gets an entity of its own, so the handles held before are no longer
                // in this list.
                for (const auto& e : in) g._entityList.push_back(std::make_shared<GearEntity>(e));
            })
        .DocumentOnly({"_entityList"});
}

}  // namespace VIror
