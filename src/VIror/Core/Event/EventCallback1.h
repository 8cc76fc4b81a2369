#pragma once
// A listener of string-keyed events: a callable taking the dispatch's EventContext, plus an
// identity. Two callbacks are equal when they have the same identity, which is how a listener is
// found again for removal:
//   - a free function: the function;
//   - a member function on a target: the target and the method (the same method on the same
//     object is the same listener, however often the callback is rebuilt);
//   - an explicit key (the Lua bridge passes one per script function): the owner and the key;
//   - any other callable: a fresh identity per construction, shared by copies of that callback,
//     so keep the callback object to remove it later.
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace VIror {

class EventContext;

class EventCallback1 {
public:
    using Function = std::function<void(EventContext*)>;

    EventCallback1() = default;
    EventCallback1(std::nullptr_t) {}
    EventCallback1(void (*function)(EventContext*))
        : m_function(function), m_kind(function ? Kind::FreeFunction : Kind::None) {
        m_key[0] = reinterpret_cast<std::uintptr_t>(function);
    }
    template <class T>
    EventCallback1(T* target, void (T::*method)(EventContext*))
        : m_function([target, method](EventContext* context) { (target->*method)(context); }),
          m_kind(Kind::Method),
          m_target(target) {
        static_assert(sizeof(method) <= sizeof(m_key), "method pointer wider than the identity key");
        std::memcpy(m_key, &method, sizeof(method));
    }
    // Identity chosen by the caller: equal (owner, key) pairs are the same listener.
    EventCallback1(Function function, const void* owner, std::uintptr_t key)
        : m_function(std::move(function)), m_kind(Kind::Keyed), m_target(owner) {
        m_key[0] = key;
    }
    // Any other callable: a new identity.
    template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, EventCallback1> &&
                                            !std::is_convertible_v<F, void (*)(EventContext*)> &&
                                            std::is_invocable_v<F&, EventContext*>,
                                        int> = 0>
    EventCallback1(F&& function) : m_function(std::forward<F>(function)), m_kind(Kind::Unique) {
        m_key[0] = NextUniqueId();
    }

    void operator()(EventContext* context) const { m_function(context); }
    explicit operator bool() const { return m_kind != Kind::None; }

    bool operator==(const EventCallback1& o) const {
        return m_kind == o.m_kind && m_target == o.m_target && m_key[0] == o.m_key[0] && m_key[1] == o.m_key[1];
    }

private:
    enum class Kind : std::uint8_t { None, FreeFunction, Method, Keyed, Unique };
    static std::uintptr_t NextUniqueId();

    Function m_function;
    Kind m_kind = Kind::None;
    const void* m_target = nullptr;
    std::uintptr_t m_key[2] = {0, 0};
};

}  // namespace VIror
