#pragma once
// The engine's object table and lifecycle state. Only engine/core includes this.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine::detail {

struct World {
    // Declared before the object table so it outlives it: behaviours leave this list as they die.
    std::vector<Behaviour*> behaviours;  // creation order; null once destroyed
    bool behavioursDirty = false;
    std::map<int, std::unique_ptr<GameObject>> objects;  // by instance id: creation order
    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* active = nullptr;
    Scene* persistent = nullptr;
    int nextSceneHandle = 1;

    static World& Get();
    void CompactBehaviours();
    void RunPendingDestroys();
};

// Runs a lifecycle callback; an exception leaving it is logged and the frame goes on.
template <class F>
void Guarded(F&& f);

}  // namespace engine::detail

#include "engine/core/Debug.h"

namespace engine::detail {
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogMessage(LogType::Exception, "unknown exception");
    }
}
}  // namespace engine::detail
