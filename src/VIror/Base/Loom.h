#pragma once
// Worker actions and the main-thread queue. RunAsync runs an action on a pool thread, at most
// maxThreads at once; QueueOnMainThread (any thread) hands an action to the main thread, which
// runs it in the per-frame step of the component on the persistent object "Loom": at once (next
// step) or once the engine's scaled time has passed its delay.
//
// The queues belong to the class, not to the component, and are locked on every touch: a worker
// thread never reaches the component, and an action queued while no component exists waits for
// the next one. Actions never run under a lock, so an action may queue further actions; those run
// in the next step. An action that throws is logged and the rest of its batch still runs.
#include <any>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Behaviour.h"

namespace VIror {

class Loom : public engine::Behaviour {
public:
    using Action = std::function<void(const std::any&)>;

    struct NoDelayedQueueItem {
        Action action;
        std::any param;
    };
    struct DelayedQueueItem {
        float time = 0;  // engine (scaled) time at which it is due
        Action action;
        std::any param;
    };

    // The most actions that run on pool threads at once; values below 1 count as 1.
    static inline std::atomic<int> maxThreads{8};
    // Actions handed to the pool and not finished yet.
    static inline std::atomic<int> numThreads{0};

    // Initialize, then the current component (null after it was disabled). Main thread.
    static Loom* Current();
    // Creates the object "Loom" with its component once, when the application is playing. Main thread.
    static void Initialize();

    // Any thread. time 0: runs in the next main-thread step; otherwise in the first step whose
    // engine time is at or after now + time.
    static void QueueOnMainThread(Action taction, std::any tparam) {
        QueueOnMainThread(std::move(taction), std::move(tparam), 0.0f);
    }
    static void QueueOnMainThread(Action taction, std::any tparam, float time);

    // Runs a on a pool thread. Blocks its caller, checking every 100 ms, while maxThreads actions
    // run. Exceptions of a are swallowed. Call it from the main thread (its first use creates the
    // component).
    static void RunAsync(std::function<void()> a);

    // Entries waiting in the queues (either thread).
    static int QueuedCount();

    const char* GetTypeName() const override { return "Loom"; }
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    static inline engine::Ref<Loom> _current;
    static inline std::atomic<bool> initialized{false};

    static std::mutex& ActionsLock();
    static std::vector<NoDelayedQueueItem>& Actions();
    static std::mutex& DelayedLock();
    static std::vector<DelayedQueueItem>& Delayed();

    std::vector<NoDelayedQueueItem> _currentActions;
    std::vector<DelayedQueueItem> _currentDelayed;
};

}  // namespace VIror
