#pragma once
// An unbounded first-in first-out pool. Items are handed out as owners (std::unique_ptr) and come
// back through Release; the pool holds only the items waiting in it. A reused item is handed out
// as it was released, unless the hooks clear it. Not locked: one thread, or the caller's lock.
// The waiting items sit in a ring that only grows: once it is as large as the most items that
// ever waited at once, Get and Release of reused items allocate nothing.
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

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
        if (_count == 0) {
            item = std::make_unique<T>();
        } else {
            item = std::move(_ring[_head]);
            _head = (_head + 1) % _ring.size();
            --_count;
        }
        if (_onCreate) _onCreate(*item);
        return item;
    }

    // Takes the item back. A caller releases what it got exactly once; null is ignored.
    void Release(std::unique_ptr<T> value) {
        if (!value) return;
        if (_onRelease) _onRelease(*value);
        if (_count == _ring.size()) Grow();
        _ring[(_head + _count) % _ring.size()] = std::move(value);
        ++_count;
    }

    // The number of items waiting in the pool (not those handed out).
    int Count() const { return static_cast<int>(_count); }

    // Runs the release hook on every waiting item, in queue order, then frees them.
    void Clear() {
        for (size_t i = 0; i < _count; ++i) {
            std::unique_ptr<T>& item = _ring[(_head + i) % _ring.size()];
            if (_onRelease) _onRelease(*item);
            item.reset();
        }
        _head = _count = 0;
    }

private:
    // Doubles the ring, the waiting items first in queue order.
    void Grow() {
        std::vector<std::unique_ptr<T>> bigger(_ring.empty() ? 16 : _ring.size() * 2);
        for (size_t i = 0; i < _count; ++i) bigger[i] = std::move(_ring[(_head + i) % _ring.size()]);
        _ring = std::move(bigger);
        _head = 0;
    }

    std::vector<std::unique_ptr<T>> _ring;
    size_t _head = 0, _count = 0;
    Hook _onCreate, _onRelease;
};

}  // namespace VIror
