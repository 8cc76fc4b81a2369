#pragma once
// A multicast callback without arguments, the shape of the scene camera's touch callbacks and the
// scene activation callbacks. Listeners run in the order they were added; a listener added or
// removed while the callback runs takes effect from the next call. A callback answering a value
// answers its last listener's answer (the value's default when there is none).
//
// Identity (for removal): a member function on an object is that object and method, so binding
// a handler's virtual operation twice is one listener; a keyed listener is its (owner, key)
// pair (the Lua bridge uses one per script function); a plain callable gets the id Add answers.
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/lua/LuaRef.h"

namespace VIror {

template <class R>
class SceneCallback {
public:
    using Function = std::function<R()>;

    // Adds a listener unless one with the same identity is already there; answers its id.
    template <class T>
    int Add(T* target, R (T::*method)()) {
        Key key{target, {}};
        static_assert(sizeof(method) <= sizeof(key.method), "method pointer wider than the identity key");
        std::memcpy(key.method, &method, sizeof(method));
        return AddKeyed([target, method] { return (target->*method)(); }, key);
    }
    template <class T>
    void Remove(T* target, R (T::*method)()) {
        Key key{target, {}};
        std::memcpy(key.method, &method, sizeof(method));
        RemoveKey(key);
    }
    int Add(Function fn, const void* owner, std::uintptr_t id) {
        Key key{owner, {}};
        key.method[0] = id;
        return AddKeyed(std::move(fn), key);
    }
    void Remove(const void* owner, std::uintptr_t id) {
        Key key{owner, {}};
        key.method[0] = id;
        RemoveKey(key);
    }
    int Add(Function fn) { return AddKeyed(std::move(fn), Key{this, {static_cast<std::uintptr_t>(m_nextId), 1}}); }
    void Remove(int id) {
        std::erase_if(m_listeners, [&](const Listener& l) { return l.id == id; });
    }
    void Clear() { m_listeners.clear(); }
    bool HasListeners() const { return !m_listeners.empty(); }
    size_t Count() const { return m_listeners.size(); }

    R Invoke() const {
        const auto listeners = m_listeners;  // a listener may add or remove listeners
        if constexpr (std::is_void_v<R>) {
            for (const auto& l : listeners) l.fn();
        } else {
            R answer{};
            for (const auto& l : listeners) answer = l.fn();
            return answer;
        }
    }

private:
    struct Key {
        const void* owner;
        std::uintptr_t method[2];
        bool operator==(const Key& o) const {
            return owner == o.owner && method[0] == o.method[0] && method[1] == o.method[1];
        }
    };
    struct Listener {
        int id;
        Key key;
        Function fn;
    };
    std::vector<Listener> m_listeners;
    int m_nextId = 1;

    int AddKeyed(Function fn, Key key) {
        for (const auto& l : m_listeners)
            if (l.key == key) return l.id;
        const int id = m_nextId++;
        m_listeners.push_back({id, key, std::move(fn)});
        return id;
    }
    void RemoveKey(const Key& key) {
        std::erase_if(m_listeners, [&](const Listener& l) { return l.key == key; });
    }
};

// A script assigns a callback as a field (`camera.OnTouchBegin = f`): the function becomes its only
// listener; nil leaves it without any. Needs engine/lua/Register.h where it is used.
template <class R>
void AssignScriptListener(SceneCallback<R>& callback, const std::optional<engine::lua::LuaFunction>& f) {
    callback.Clear();
    if (!f) return;
    const engine::lua::LuaFunction fn = *f;
    if constexpr (std::is_void_v<R>) callback.Add([fn] { fn.Call(); }, &callback, fn.Key());
    else callback.Add([fn] { return fn.Call<R>(); }, &callback, fn.Key());
}

}  // namespace VIror
