/*
 * Keeps the done flag and the completion handlers of an operation; derived classes call Finish
 * when their work is over.
 */
#include "engine/assets/AsyncOperation.h"

#include <utility>

#include "engine/core/Debug.h"
#include "engine/lua/Register.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> handler) {
    if (!handler) return;
    if (m_done) {
        handler(*this);
        return;
    }
    m_handlers.push_back(std::move(handler));
}

std::shared_ptr<AsyncOperation> AsyncOperation::MakeDone() {
    struct Done : AsyncOperation {
        Done() { Finish(); }
    };
    return std::make_shared<Done>();
}

void AsyncOperation::Finish() {
    if (m_done) return;
    m_done = true;
    // The flag is already set and the list moved out, so a handler that calls OnCompleted on this
    // operation gets its function run at once and does not disturb the loop.
    auto handlers = std::move(m_handlers);
    m_handlers.clear();
    for (auto& h : handlers) {
        try {
            h(*this);
        } catch (const std::exception& e) {
            Debug::LogException(e);
        }
    }
}

ENGINE_REGISTER(AsyncOperation) {
    lua::Class<AsyncOperation>("engine.AsyncOperation")
        .Property("isDone", &AsyncOperation::IsDone)
        .Property("progress", &AsyncOperation::GetProgress);
}

}  // namespace engine
