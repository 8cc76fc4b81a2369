#pragma once
// String-keyed events between the host and the scripts: listeners subscribe to a name, a dispatch
// calls every listener of that name at once, in subscription order, with a pooled EventContext.
// Base of the connection, HTTP and download classes, and owned by components that raise events.
// Main thread only; events produced on worker threads are queued and dispatched from the main thread.
//
// Names are compared exactly. The const char* overloads exist for callers that may hand over no
// name at all (the Lua bridge passes nil as null): AddEventListener then throws "event type cant
// be null"; DispatchEvent and RemoveEventListener throw std::invalid_argument once the manager
// has groups, and answer false / do nothing before.
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "VIror/Core/Event/EventCallback1.h"
#include "VIror/Core/Event/EventContext.h"
#include "VIror/Core/Event/EventGroup.h"

namespace VIror {

class EventManager {
public:
    EventManager() = default;
    virtual ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // Subscribes the callback, moving it to the end of the order when it is already subscribed.
    void AddEventListener(std::string_view strType, const EventCallback1& callback);
    void AddEventListener(const char* strType, const EventCallback1& callback);
    // Unsubscribes the callback; the name's group stays, even when empty.
    void RemoveEventListener(std::string_view strType, const EventCallback1& callback);
    void RemoveEventListener(const char* strType, const EventCallback1& callback);
    // Drops every listener of every name; a group that is dispatching is cleared when its dispatch ends.
    void ClearEvent();

    // Calls the listeners of the name with data. Answers false when the name never had a
    // listener, true otherwise (also when its group is empty now). An exception from a listener
    // skips the later listeners and propagates to the caller.
    bool DispatchEvent(std::string_view strType, std::any data = {});
    bool DispatchEvent(const char* strType, std::any data = {});
    // The common body: calls bridge when given, else the name's group.
    bool InternalDispatchEvent(std::string_view strType, EventGroup* bridge, std::any data);

    // The name's group, created on first use / or null.
    EventGroup* GetGroup(std::string_view strType);
    EventGroup* TryGetEventGroup(std::string_view strType);

    static constexpr const char* NullTypeMessage = "event type cant be null";

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::unique_ptr<EventGroup>, NameHash, std::equal_to<>> _dic;
};

}  // namespace VIror
