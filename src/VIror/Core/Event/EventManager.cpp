/*
 * Routes events by name to listener groups. The first AddEventListener for a name creates its
 * group, which then stays in _dic even when its last listener goes. A dispatch looks up the group,
 * fills a pooled context with the name and payload, and lets the group set the sender and call the
 * listeners. The same operations are registered for Lua scripts at the end.
 */
#include "VIror/Core/Event/EventManager.h"

#include <stdexcept>
#include "engine/lua/Register.h"

namespace VIror {

namespace {
// Returns a context to the pool when the dispatch ends normally. After an exception the context is
// freed instead: a listener that failed half-way may still be reading it.
struct ContextLease {
    std::unique_ptr<EventContext> context = EventContext::Get();
    bool done = false;
    ~ContextLease() {
        if (done) EventContext::Return(std::move(context));
    }
};
}  // namespace

EventManager::~EventManager() = default;

void EventManager::AddEventListener(std::string_view strType, const EventCallback1& callback) {
    // Removing first keeps a callback from being called twice per event. Adding it again also
    // moves it to the end: with listeners A, B, adding A gives B, A.
    EventGroup* group = GetGroup(strType);
    group->Remove(callback);
    group->Add(callback);
}

void EventManager::AddEventListener(const char* strType, const EventCallback1& callback) {
    if (!strType) throw std::invalid_argument(NullTypeMessage);
    AddEventListener(std::string_view(strType), callback);
}

void EventManager::RemoveEventListener(std::string_view strType, const EventCallback1& callback) {
    if (EventGroup* group = TryGetEventGroup(strType)) group->Remove(callback);
}

void EventManager::RemoveEventListener(const char* strType, const EventCallback1& callback) {
    // The empty check comes first, so a null name is ignored while no group exists and throws once
    // there is one.
    if (_dic.empty()) return;
    if (!strType) throw std::invalid_argument("event type: null key");
    RemoveEventListener(std::string_view(strType), callback);
}

void EventManager::ClearEvent() {
    // The groups themselves stay. One that is dispatching keeps its listeners until that dispatch
    // ends normally; the others lose theirs at once.
    for (auto& [name, group] : _dic) group->RequestClear();
}

bool EventManager::DispatchEvent(std::string_view strType, std::any data) {
    return InternalDispatchEvent(strType, nullptr, std::move(data));
}

bool EventManager::DispatchEvent(const char* strType, std::any data) {
    // As in removal, a null name throws only once some group exists; before that the answer is
    // simply false.
    if (_dic.empty()) return false;
    if (!strType) throw std::invalid_argument("event type: null key");
    return InternalDispatchEvent(std::string_view(strType), nullptr, std::move(data));
}

bool EventManager::InternalDispatchEvent(std::string_view strType, EventGroup* bridge, std::any data) {
    // A given bridge skips the lookup, and strType then serves only as the name the listeners
    // read.
    EventGroup* group = bridge ? bridge : TryGetEventGroup(strType);
    // False means that the name has no group, not that nobody listened: a group whose listeners
    // were all removed still gives true.
    if (!group) return false;
    // Each dispatch leases its own context, so an event raised from inside a listener does not
    // overwrite the one that listener is reading.
    ContextLease lease;
    lease.context->type.assign(strType);
    lease.context->data = std::move(data);
    group->CallInternal(lease.context.get());
    // A listener may have destroyed this manager by now, so only locals are used from here on.
    lease.done = true;
    return true;
}

EventGroup* EventManager::GetGroup(std::string_view strType) {
    if (EventGroup* group = TryGetEventGroup(strType)) return group;
    // The map holds pointers to the groups, so a group keeps its address when other names are
    // added, even during its own dispatch.
    auto [it, added] = _dic.emplace(std::string(strType), std::make_unique<EventGroup>(this));
    return it->second.get();
}

EventGroup* EventManager::TryGetEventGroup(std::string_view strType) {
    if (_dic.empty()) return nullptr;
    auto it = _dic.find(strType);
    return it == _dic.end() ? nullptr : it->second.get();
}


// Scripts pass Lua functions as listeners: the bridge makes equal callbacks from the same function,
// so RemoveEventListener finds the listener AddEventListener added.
ENGINE_REGISTER(EventManager) {
    using M = EventManager;
    engine::lua::Class<M>("VIror.EventManager")
        .Constructor<>()
        .Method("AddEventListener", static_cast<void (M::*)(const char*, const EventCallback1&)>(&M::AddEventListener))
        .Method("RemoveEventListener",
                static_cast<void (M::*)(const char*, const EventCallback1&)>(&M::RemoveEventListener))
        .Method("ClearEvent", &M::ClearEvent)
        .Method("DispatchEvent", [](M& m, const char* type) { return m.DispatchEvent(type); })
        .Method("DispatchEvent", static_cast<bool (M::*)(const char*, std::any)>(&M::DispatchEvent))
        // Groups are the host's own: a script dispatches through the name's group (bridge nil).
        .Method("InternalDispatchEvent", [](M& m, const char* type, const engine::lua::LuaValue& bridge, std::any data) {
            // Argument positions count the manager as 1, which makes the type 2 and the bridge 3.
            if (!bridge.IsNil()) throw engine::lua::ArgError(3, "nil expected: event groups are not the scripts'");
            if (!type) throw engine::lua::ArgError(2, "event type expected, got nil");
            return m.InternalDispatchEvent(type, nullptr, std::move(data));
        }, engine::lua::Defaults(std::any()));
}

}  // namespace VIror
