#pragma once
#include <any>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace engine {
class AsyncOperation;
}

namespace VIror {

class AssetObject;

// Completion of AssetManager.LoadSceneAsync: the scene's name and the engine's scene-load
// operation, null when no provider serves the scene or the engine could not start the load.
using AssetsSceneLoadCallback = std::function<void(const std::string& name, std::shared_ptr<engine::AsyncOperation> oper)>;

// Completion of AssetManager.LoadAssetAsync and LoadAssetBundleAsync: the asset key, the handle
// (null on failure, always null for a bundle preload) and the caller's param, passed back unchanged.
//
// A callback has an identity besides the code it runs; de-duplication and cancellation compare it.
// The forms are those of the event listeners:
//   - a free function: the function;
//   - a member function on a target: the target and the method;
//   - an explicit key (the Lua bridge passes one per script function): the owner and the key;
//   - any other callable: a fresh identity per construction, shared by copies of that callback.
class AssetsLoadCallback {
public:
    using Function = std::function<void(const std::string& _assetName, AssetObject* assetObject, const std::any& param)>;
    using FreeFunction = void (*)(const std::string&, AssetObject*, const std::any&);

    AssetsLoadCallback() = default;
    AssetsLoadCallback(std::nullptr_t) {}
    AssetsLoadCallback(FreeFunction function) : m_function(function), m_kind(function ? Kind::Free : Kind::None) {
        m_key[0] = reinterpret_cast<std::uintptr_t>(function);
    }
    template <class T>
    AssetsLoadCallback(T* target, void (T::*method)(const std::string&, AssetObject*, const std::any&))
        : m_function([target, method](const std::string& name, AssetObject* handle, const std::any& param) {
              (target->*method)(name, handle, param);
          }),
          m_kind(Kind::Method),
          m_target(target) {
        static_assert(sizeof(method) <= sizeof(m_key), "method pointer wider than the identity key");
        std::memcpy(m_key, &method, sizeof(method));
    }
    // Identity chosen by the caller: equal (owner, key) pairs are the same callback.
    AssetsLoadCallback(Function function, const void* owner, std::uintptr_t key)
        : m_function(std::move(function)), m_kind(Kind::Keyed), m_target(owner) {
        m_key[0] = key;
    }
    // Any other callable: a new identity.
    template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, AssetsLoadCallback> &&
                                            !std::is_convertible_v<F, FreeFunction> &&
                                            std::is_invocable_v<F&, const std::string&, AssetObject*, const std::any&>,
                                        int> = 0>
    AssetsLoadCallback(F&& function) : m_function(std::forward<F>(function)), m_kind(Kind::Unique) {
        m_key[0] = NextUniqueId();
    }

    void operator()(const std::string& _assetName, AssetObject* assetObject, const std::any& param) const {
        m_function(_assetName, assetObject, param);
    }
    explicit operator bool() const { return m_kind != Kind::None && static_cast<bool>(m_function); }
    bool operator==(const AssetsLoadCallback& o) const {
        return m_kind == o.m_kind && m_target == o.m_target && m_key[0] == o.m_key[0] && m_key[1] == o.m_key[1];
    }

private:
    enum class Kind : std::uint8_t { None, Free, Method, Keyed, Unique };
    static std::uintptr_t NextUniqueId();

    Function m_function;
    Kind m_kind = Kind::None;
    const void* m_target = nullptr;
    std::uintptr_t m_key[2] = {0, 0};
};

}  // namespace VIror
