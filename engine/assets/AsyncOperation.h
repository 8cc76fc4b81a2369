#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

// An operation that finishes on the main thread. Held by shared_ptr; poll IsDone on the main thread,
// or hand OnCompleted a function. Main thread only.
class AsyncOperation {
public:
    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool IsDone() const { return m_done; }
    // 0 until the work is under way, 1 once done.
    virtual float GetProgress() const { return m_done ? 1.0f : 0.0f; }
    // Runs handler once on the main thread when the operation finishes; at once when it already has.
    void OnCompleted(std::function<void(AsyncOperation&)> handler);

    // An operation that is done from the start.
    static std::shared_ptr<AsyncOperation> MakeDone();

protected:
    // Marks the operation done and runs the handlers, once. A handler that throws is logged and the
    // rest still run.
    void Finish();

private:
    bool m_done = false;
    std::vector<std::function<void(AsyncOperation&)>> m_handlers;
};

}  // namespace engine
