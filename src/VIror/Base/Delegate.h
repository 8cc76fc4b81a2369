#pragma once
// A callable with an identity. Two delegates are equal when they have the same identity, which is
// how a listener or a load callback is found again for removal or cancellation:
//   - a free function: the function;
//   - a member function on a target: the target and the method (the same method on the same
//     object is the same delegate, however often it is rebuilt);
//   - an explicit key (the Lua bridge passes one per script function): the owner and the key;
//   - any other callable: a fresh identity per construction, shared by copies of that delegate,
//     so keep the delegate object to remove it later.
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>

namespace VIror {

namespace detail {
std::uintptr_t NextDelegateId();  // any thread
}

template <class Signature>
class Delegate;

template <class... A>
class Delegate<void(A...)> {
public:
    using Function = std::function<void(A...)>;
    using FreeFunction = void (*)(A...);

    Delegate() = default;
    Delegate(std::nullptr_t) {}
    Delegate(FreeFunction function) : m_function(function), m_kind(function ? Kind::FreeFunction : Kind::None) {
        m_key[0] = reinterpret_cast<std::uintptr_t>(function);
    }
    template <class T>
    Delegate(T* target, void (T::*method)(A...))
        : m_function([target, method](A... a) { (target->*method)(std::forward<A>(a)...); }),
          m_kind(Kind::Method),
          m_target(target) {
        static_assert(sizeof(method) <= sizeof(m_key), "method pointer wider than the identity key");
        std::memcpy(m_key, &method, sizeof(method));
    }
    // Identity chosen by the caller: equal (owner, key) pairs are the same delegate.
    Delegate(Function function, const void* owner, std::uintptr_t key)
        : m_function(std::move(function)), m_kind(Kind::Keyed), m_target(owner) {
        m_key[0] = key;
    }
    // Any other callable: a new identity.
    template <class F, std::enable_if_t<!std::is_base_of_v<Delegate, std::decay_t<F>> &&
                                            !std::is_convertible_v<F, FreeFunction> && std::is_invocable_v<F&, A...>,
                                        int> = 0>
    Delegate(F&& function) : m_function(std::forward<F>(function)), m_kind(Kind::Unique) {
        m_key[0] = detail::NextDelegateId();
    }

    void operator()(A... a) const { m_function(std::forward<A>(a)...); }
    explicit operator bool() const { return m_kind != Kind::None && static_cast<bool>(m_function); }
    bool operator==(const Delegate& o) const {
        return m_kind == o.m_kind && m_target == o.m_target && m_key[0] == o.m_key[0] && m_key[1] == o.m_key[1];
    }

private:
    enum class Kind : std::uint8_t { None, FreeFunction, Method, Keyed, Unique };

    Function m_function;
    Kind m_kind = Kind::None;
    const void* m_target = nullptr;
    std::uintptr_t m_key[2] = {0, 0};
};

}  // namespace VIror
