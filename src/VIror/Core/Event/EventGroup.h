#pragma once
// The listeners of one event name within one manager, called in subscription order.
//
// The listener list is copy-on-write: a dispatch holds the list as it stood when the dispatch
// began, and a change made while a dispatch holds it goes to a fresh copy. So listeners added or
// removed during a dispatch take effect from the next one, and a dispatch itself allocates nothing.
#include <memory>
#include <vector>

#include "VIror/Core/Event/EventCallback1.h"

namespace VIror {

class EventManager;

class EventGroup {
public:
    explicit EventGroup(EventManager* manager) : owner(manager) {}
    ~EventGroup() { *m_alive = false; }
    EventGroup(const EventGroup&) = delete;
    EventGroup& operator=(const EventGroup&) = delete;

    // Appends the callback (present at most once: callers remove it first).
    void Add(const EventCallback1& callback);
    // Removes the last occurrence of the callback; absent callbacks are ignored.
    void Remove(const EventCallback1& callback);
    bool IsDispatching() const { return _dispatching; }
    // Calls the listeners with the context, whose sender becomes this group's owner. An exception
    // from a listener ends the call (later listeners are skipped) and propagates; a clear requested
    // during the call stays pending then. A listener may destroy the owner: the remaining
    // listeners of this call still run, and the group is not touched after that.
    void CallInternal(EventContext* context);
    // Drops every listener now.
    void Clear();
    // Asks for a clear: now when no dispatch runs, else when the running one ends normally.
    void RequestClear();
    int Count() const { return _callback1 ? static_cast<int>(_callback1->size()) : 0; }

    EventManager* owner;

private:
    std::vector<EventCallback1>& Mutable();

    std::shared_ptr<std::vector<EventCallback1>> _callback1;
    bool _dispatching = false;
    bool _markClear = false;
    // Cleared when the group goes: a listener may destroy the manager that is dispatching to it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace VIror
