#pragma once
// The engine's object table and lifecycle state. Only engine/core includes this.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine::detail {

// Behaviours one frame pass walks. An entry leaves by turning null, so a pass in progress keeps its
// indices and sees a destroyed behaviour as a gap; Compact drops the gaps between passes.
struct BehaviourList {
    std::vector<Behaviour*> items;
    bool dirty = false;     // holds nulls
    bool unsorted = false;  // joined out of creation order (the coroutine list)
    uint64_t lastOrder = 0;  // the latest creation order that joined
};

struct World {
    // Declared before the object table so they outlive it: behaviours leave these lists as they die.
    // kAllList holds every behaviour; kStartList those not started; the Update, LateUpdate and OnGUI
    // lists those not yet found to lack the callback; kCoroutineList those with coroutines. Each is
    // in creation order.
    BehaviourList lists[kPassListCount];
    std::map<int, std::unique_ptr<GameObject>> objects;  // by instance id: creation order
    std::vector<std::unique_ptr<Scene>> scenes;
    Scene* active = nullptr;
    Scene* persistent = nullptr;
    int nextSceneHandle = 1;

    static World& Get();
    void Join(Behaviour* b, PassList list);
    void Leave(Behaviour* b, PassList list);
    static bool In(const Behaviour* b, PassList list) { return b->m_slots[list] != Behaviour::kNoSlot; }
    // Drops the gaps of every list and puts the coroutine list back in creation order.
    void CompactBehaviours();
    void Compact(PassList list);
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
