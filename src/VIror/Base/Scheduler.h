#pragma once
// The per-frame update list: plain objects and components register an IUpdate and are called once
// per frame, in registration order, by the component on the persistent object "Scheduler".
// Main thread only; not locked.
//
// Entries are only marked during a pass and taken out after it, so callbacks may add and remove
// registrations (their own included) while the pass walks the list by index.
#include <any>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "VIror/Base/IUpdate.h"
#include "VIror/Base/Pool/ObjectPool.h"
#include "VIror/Base/Singleton.h"
#include "engine/core/Behaviour.h"

namespace VIror {

class Scheduler : public Singleton<Scheduler> {
public:
    struct CallbackInfo {
        IUpdate* callback = nullptr;
        std::any callbackParam;
        bool once = false;
        bool removed = false;
        void Clear() {
            callback = nullptr;
            callbackParam.reset();
            once = false;
            removed = false;
            sweep = false;
        }

    private:
        friend class Scheduler;
        bool sweep = false;  // on this pass's removal list, still removed
    };

    // Drives the scheduler from the frame loop.
    class SchedulerEngine : public engine::Behaviour {
    public:
        const char* GetTypeName() const override { return "SchedulerEngine"; }
        void Update() override {
            if (_scheduler) _scheduler->Update();
        }
        Scheduler* _scheduler = nullptr;
    };

    ~Scheduler() override;

    // Registers callback. When it is registered already (also when removed but not yet swept) the
    // entry is revived and keeps its first param and once flag. A once entry is called in one pass
    // and then dropped. Entries added during a pass are first called in the next pass.
    void AddUpdate(IUpdate* callback, bool once) { AddUpdate(callback, std::any(), once); }
    void AddUpdate(IUpdate* callback, std::any callbackParam, bool once);
    // Marks the entry removed: it is not called again, and leaves the list after the next pass.
    void RemoveUpdate(IUpdate* callback);
    // Resumes the routine once per frame on the scheduler's component until it answers false.
    // Answers the engine's coroutine id (0 when it ended at once).
    int StartCoroutine(engine::Routine routine);

    // One pass. An exception from a callback ends the pass (later entries wait for the next frame)
    // and propagates after the pass's removals are swept.
    void Update();

    // Registered entries, removed ones included until they are swept.
    int Count() const { return static_cast<int>(_updateList.size()); }

protected:
    void OnInit() override;
    void OnDestroy() override;

private:
    friend class Singleton<Scheduler>;
    Scheduler() = default;
    SchedulerEngine* Engine();
    void Sweep();

    std::vector<std::unique_ptr<CallbackInfo>> _updateList;
    std::vector<CallbackInfo*> _removeList;
    // One entry per callback (AddUpdate revives rather than duplicates), so this index answers the
    // list's "find by callback" without walking it. Open addressing in one array: once it has grown
    // to the most entries seen, registering and leaving allocate nothing.
    class Index {
    public:
        CallbackInfo* Find(IUpdate* key) const;
        void Insert(IUpdate* key, CallbackInfo* value);
        void Erase(IUpdate* key);
        void Clear();

    private:
        std::vector<std::pair<IUpdate*, CallbackInfo*>> _slots;  // key null: free; size a power of two
        size_t _count = 0;
        size_t Home(IUpdate* key) const;
    };
    Index _index;
    engine::Ref<SchedulerEngine> _engine;

    static ObjectPool<CallbackInfo>& CallbackPool();
};

}  // namespace VIror
