#pragma once
// The argument of an event listener. Contexts are pooled: a listener reads what it needs during
// its call and keeps no reference, because after the dispatch the context is cleared and reused.
// The pool is shared by every manager; main thread only.
#include <any>
#include <memory>
#include <string>
#include <vector>

namespace VIror {

class EventManager;

class EventContext {
public:
    EventManager* sender = nullptr;  // the manager that owns the dispatching group
    std::string type;                // the event name
    std::any data;                   // the payload; empty when the event has none

    // Pops a free context, or makes one.
    static std::unique_ptr<EventContext> Get();
    // Clears sender, type and data, and pushes the context for reuse. Keeps the name's storage, so
    // steady dispatching allocates nothing.
    static void Return(std::unique_ptr<EventContext> value);
    static int PoolCount();

private:
    static std::vector<std::unique_ptr<EventContext>>& Pool();
};

}  // namespace VIror
