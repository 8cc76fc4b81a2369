#pragma once
// Indexes the gear entities of every joined GearActiveGroup by gear type and remembers the last
// state asked for each type, so that a group joining later takes it at once. Each tilemap scene
// takes the manager on its own object. Errors go to the engine log as joined text. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Render/SpriteFadeMgr.h"
#include "engine/core/Behaviour.h"

namespace VIror {

class GearActiveGroup;
class GearEntity;

class GearActiveGroupMgr : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "GearActiveGroupMgr"; }

    std::map<std::string, std::vector<std::shared_ptr<GearEntity>>> _type2GearListMap;
    std::map<std::string, bool> _type2ResultMap;

    // Switches every entity of the type; nothing when the state is remembered already and not forced.
    void SetGroupActive(const std::string& type, bool active, bool force);
    // The same with fades; never forced.
    void SetGroupActiveFade(const std::string& type, bool active, SpriteFadeType fadeType, float fadeTime);

    // Internal.
    void AddGearGroup(GearActiveGroup* gear);
    void RemoveGearGroup(GearActiveGroup* gear);
    bool UpdateResultMap(const std::string& type, bool active, bool force);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace VIror
