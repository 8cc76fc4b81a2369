#pragma once
// A named event of one UI element with its callbacks: Call runs them in the order added with the
// event's data. A callback added twice runs once; callbacks added or removed while the event runs
// take effect at its next call. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ui {

class Element;

// What a callback receives: the element that dispatched, the event's name and its data.
struct EventContext {
    Element* sender = nullptr;
    std::string type;
    std::any data;
};

class EventListener {
public:
    using Callback = std::function<void(EventContext&)>;
    EventListener(Element* owner, std::string type) : m_owner(owner), m_type(std::move(type)) {}

    const std::string& Type() const { return m_type; }
    // key tells callbacks apart for Remove (and for Add of the same callback twice); 0 is always new.
    void Add(Callback callback, std::uint64_t key = 0);
    void Remove(std::uint64_t key);
    void Clear() { m_callbacks.clear(); }
    bool IsEmpty() const { return m_callbacks.empty(); }
    void Call(std::any data = {});

private:
    struct Entry {
        std::shared_ptr<Callback> fn;
        std::uint64_t key;
    };
    Element* m_owner;
    std::string m_type;
    std::vector<Entry> m_callbacks;
};

}  // namespace engine::ui
