#pragma once
// A list of gear entities switched by type through the GearActiveGroupMgr of a tilemap scene. The
// group joins the manager above it when that manager is made, or the current scene's manager before
// its first frame; it remembers the manager it joined and leaves that one when destroyed. Main
// thread only.
#include <memory>
#include <vector>

#include "VIror/Scene/Gear/GearEntity.h"
#include "engine/core/Behaviour.h"

namespace VIror {

class GearActiveGroupMgr;

class GearActiveGroup : public engine::Behaviour {
public:
    using EntityList = std::vector<std::shared_ptr<GearEntity>>;
    const char* GetTypeName() const override { return "GearActiveGroup"; }

    bool _bInGroup = false;
    EntityList _entityList;
    bool _bInitEntityList = false;

    // Internal: whether the group has joined a manager.
    bool isInGroup() const { return _bInGroup; }
    // The first read binds every entity of the list to this group; later reads do not bind again,
    // so entities written after a read stay unbound.
    const EntityList& GetEntityList();
    void SetEntityList(EntityList list) { _entityList = std::move(list); }

    // The manager this group joined (null when it has not, or the manager is gone).
    GearActiveGroupMgr* GetJoinedManager() const;

    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class GearActiveGroupMgr;
    engine::Ref<GearActiveGroupMgr> m_manager;
};

}  // namespace VIror
