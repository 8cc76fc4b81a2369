#pragma once
// An unbounded first-in first-out pool. Items are handed out as owners (std::unique_ptr) and come
// back through Release; the pool holds only the items waiting in it. A reused item is handed out
// as it was released, unless the hooks clear it. Not locked: one thread, or the caller's lock.
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace VIror {

template <class T>
class ObjectPool {
public:
    using Hook = std::function<void(T&)>;

    ObjectPool() = default;
    // onCreate runs on every Get (new and reused items alike), onRelease on every Release and Clear.
    // Either may be empty.
    ObjectPool(Hook onCreate, Hook onRelease) : _onCreate(std::move(onCreate)), _onRelease(std::move(onRelease)) {}
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // The item that has waited longest, or a new one.
    std::unique_ptr<T> Get() {
        std::unique_ptr<T> item;
        if (pool.empty()) {
            item = std::make_unique<T>();
        } else {
            item = std::move(pool.front());
            pool.pop_front();
        }
        if (_onCreate) _onCreate(*item);
        return item;
    }

    // Takes the item back. A caller releases what it got exactly once; null is ignored.
    void Release(std::unique_ptr<T> value) {
        if (!value) return;
        if (_onRelease) _onRelease(*value);
        pool.push_back(std::move(value));
    }

    // The number of items waiting in the pool (not those handed out).
    int Count() const { return static_cast<int>(pool.size()); }

    // Runs the release hook on every waiting item, in queue order, then frees them.
    void Clear() {
        if (_onRelease)
            for (auto& item : pool) _onRelease(*item);
        pool.clear();
    }

private:
    std::deque<std::unique_ptr<T>> pool;
    Hook _onCreate, _onRelease;
};

}  // namespace VIror
