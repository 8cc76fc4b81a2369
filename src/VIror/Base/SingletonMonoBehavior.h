#pragma once
// A single component found in the loaded scenes, or created on its own persistent object named
// after the class ("SoundManager", "NetworkManager", ...). T derives from SingletonMonoBehavior<T>
// and is default-constructible. Main thread only.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "VIror/Base/Log/XDebug.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace VIror {

namespace detail {
// The class name of T without its namespace.
template <class T>
std::string ShortClassName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status),
                                                      std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    const size_t template_open = name.find('<');
    const size_t cut = name.rfind("::", template_open);
    return cut == std::string::npos ? name : name.substr(cut + 2);
}
}  // namespace detail

template <class T>
class SingletonMonoBehavior : public engine::Behaviour {
public:
    // The live instance: the stored one, else an active one in the loaded scenes (it dies with its
    // scene), else a new one on a new object kept across scene loads. The pointer is good until the
    // component is destroyed; keep an engine::Ref<T> to hold it past the current call.
    static T* Instance() {
        if (T* live = _Instance.Get()) return live;
        _Instance = engine::FindObjectOfType<T>();
        if (!_Instance) {
            engine::GameObject* go = engine::GameObject::Create(detail::ShortClassName<T>());
            engine::GameObject::DontDestroyOnLoad(go);
            _Instance = go->AddComponent<T>();
        }
        XDebug::Assert(static_cast<bool>(_Instance), "_Instance != null");
        return _Instance.Get();
    }
    // The stored instance when it is still alive; never searches or creates.
    static T* InstanceIfAlive() { return _Instance.Get(); }

private:
    static inline engine::Ref<T> _Instance;
};

}  // namespace VIror
