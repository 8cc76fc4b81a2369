#pragma once
// A lazily created single instance of a plain class. T derives from Singleton<T> and has a
// parameterless constructor (public, or private with `friend class Singleton<T>;`).
// Main thread only; nothing here is locked.
#include <memory>

namespace VIror {

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    // Creates the instance at the first use. It is stored before OnInit runs, so a use of
    // Instance() from inside OnInit answers the object under construction.
    static T* Instance() {
        if (!_Instance) {
            _Instance = std::shared_ptr<T>(new T());
            static_cast<Singleton*>(_Instance.get())->OnInit();  // virtual: reaches T's
        }
        return _Instance.get();
    }
    // The stored instance, or null; never creates one.
    static T* InstanceIfCreated() { return _Instance.get(); }

    // Runs OnDestroy and forgets the instance; the next Instance() builds a fresh one.
    // Does nothing when no instance is stored.
    static void DestoryInstance() {
        if (!_Instance) return;
        std::shared_ptr<T> keep = _Instance;  // OnDestroy may still read Instance()
        static_cast<Singleton*>(keep.get())->OnDestroy();
        if (_Instance == keep) _Instance.reset();
    }

protected:
    Singleton() = default;
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    virtual void OnInit() {}
    virtual void OnDestroy() {}

private:
    static inline std::shared_ptr<T> _Instance;
};

}  // namespace VIror
