#pragma once
// Makes a random number of ambient figures from its templates inside its circle, one per frame,
// shows them only while the circle is on screen (and the scripts allow it), and every few seconds
// orders each to idle or to run to a random point of the circle. Without a current scene or camera
// it shows and spawns nothing until there is one. In the Scheduler's pass while enabled; figures
// are destroyed when it is disabled. Main thread.
#include <memory>
#include <vector>

#include "VIror/Base/IUpdate.h"
#include "VIror/Base/Range.h"
#include "VIror/Base/RangeCircle.h"
#include "VIror/Base/RangeInt.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace VIror {

class IdleRunSpine;

class IdleRunSpineSpawn : public engine::Behaviour, public IUpdate {
public:
    class SpineInfo {
    public:
        engine::Ref<IdleRunSpine> spine;
        float time = 0;
    };

    std::vector<engine::GameObject*> _gameObjectList;
    RangeCircle _spwanRange{{0, 0}, 1};
    RangeInt _spwanCount{1, 1};
    Range _actionTime{2, 4};
    std::vector<std::shared_ptr<SpineInfo>> _spwanSpineList;
    bool _spwanActive = true;
    bool _spawnAvailable = true;

    const char* GetTypeName() const override { return "IdleRunSpineSpawn"; }
    bool GetSpwanAvailable() const { return _spawnAvailable; }
    void SetSpwanAvailable(bool v) { _spawnAvailable = v; }
    void OnUpdate(const std::any& param) override;

    bool CheckVisible() const;
    void SetSpawnActive(bool active);
    engine::Vector3 GetRandomPos(const IdleRunSpine* spine) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    int _routine = 0;
    bool _creating = false;
    void CreateObjects();
};

}  // namespace VIror
