#pragma once
// The base of every engine object: an instance id that is never reused, a name, and a liveness
// record that weak handles (Ref<T>) check, so a destroyed object reads as null.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;

namespace detail {
struct ObjectLife {
    Object* object;  // null once the object is destroyed
};
// The objects Destroy was asked for, in call order; the frame loop destroys them at the end of
// the frame (main thread only).
std::vector<std::shared_ptr<ObjectLife>>& PendingDestroys();
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return m_instanceId; }
    const std::string& GetName() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    // True once the object was destroyed; its memory may still be held by its owner for a moment.
    bool IsDestroyed() const { return m_destroyed; }
    // The class name scripts and logs see ("GameObject", "Transform", "TextAsset", ...).
    virtual const char* GetTypeName() const { return "Object"; }

    const std::shared_ptr<detail::ObjectLife>& Life() const { return m_life; }

    // Destroys at the end of the frame (main thread only). Destroying twice is harmless.
    static void Destroy(Object* object);
    // Destroys now: components get OnDisable and OnDestroy, children go too, weak handles turn null.
    static void DestroyImmediate(Object* object);

protected:
    // Runs once, from DestroyImmediate. GameObject and Component release themselves here; plain
    // objects (assets) are only marked, and their owner frees the memory when it lets go.
    virtual void DestroyNow() { MarkDestroyed(); }
    void MarkDestroyed() {
        m_destroyed = true;
        m_life->object = nullptr;
    }

private:
    int m_instanceId;
    bool m_destroyed = false;  // mirrors m_life->object == nullptr, without the indirection

protected:
    // A byte a subclass may keep the state of per-frame walks in: it shares the cache line of the
    // vtable pointer, which a virtual call loads anyway (Behaviour keeps its pass flags here).
    uint8_t m_hotFlags = 0;

private:
    std::string m_name;
    std::shared_ptr<detail::ObjectLife> m_life;
};

// A weak handle to an engine object: Get() answers null once the object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : m_life(object ? object->Life() : nullptr) {}
    T* Get() const { return m_life && m_life->object ? static_cast<T*>(m_life->object) : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* o) const { return Get() == o; }
    void Reset() { m_life.reset(); }

private:
    std::shared_ptr<detail::ObjectLife> m_life;
};

}  // namespace engine
