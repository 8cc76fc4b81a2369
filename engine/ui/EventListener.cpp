/*
 * Keeps the callbacks of one event and runs them against a shared context. Each dispatch builds
 * one EventContext from the owner, the event name and the data, then hands it by reference to the
 * callbacks in turn, so what one changes the next sees. The registration at the end wraps Lua
 * functions as callbacks and uses their key as identity.
 */
#include "engine/ui/EventListener.h"

#include <algorithm>

#include "engine/lua/Register.h"
#include "engine/ui/Element.h"

namespace engine::ui {

void EventListener::Add(Callback callback, std::uint64_t key) {
    if (!callback) return;
    if (key && std::any_of(m_callbacks.begin(), m_callbacks.end(), [&](const Entry& e) { return e.key == key; })) return;
    m_callbacks.push_back({std::make_shared<Callback>(std::move(callback)), key});
}

void EventListener::Remove(std::uint64_t key) {
    m_callbacks.erase(std::remove_if(m_callbacks.begin(), m_callbacks.end(), [&](const Entry& e) { return e.key == key; }),
                      m_callbacks.end());
}

void EventListener::Call(std::any data) {
    if (m_callbacks.empty()) return;
    // Entries share ownership of their functions, so a callback that removes itself or clears the
    // list stays alive until the walk ends.
    const std::vector<Entry> walk = m_callbacks;  // callbacks may change the list
    EventContext context{m_owner, m_type, std::move(data)};
    for (const Entry& e : walk) (*e.fn)(context);
}

ENGINE_REGISTER(EventListener) {
    lua::Class<EventContext>("engine.ui.EventContext")
        .Property("sender", [](const EventContext& c) { return c.sender; })
        .Property("type", [](const EventContext& c) { return c.type; })
        .Property("data", [](const EventContext& c) { return c.data; });
    lua::Class<EventListener>("engine.ui.EventListener")
        .Property("type", [](const EventListener& l) { return l.Type(); })
        .Method("Add", [](EventListener& l, lua::LuaFunction fn) {
            const std::uint64_t key = fn.Key();
            // Copies the context because a script may hold it after Call returns, when the
            // original on the stack is gone.
            l.Add([fn](EventContext& c) { fn.Call<void>(std::make_shared<EventContext>(c)); }, key);
        })
        .Method("Remove", [](EventListener& l, lua::LuaFunction fn) { l.Remove(fn.Key()); })
        .Method("Clear", &EventListener::Clear)
        .Method("Call", [](EventListener& l, std::any data) { l.Call(std::move(data)); });
}

}  // namespace engine::ui
