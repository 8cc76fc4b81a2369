/*
 * Changes and calls one event's listener list. Changes to single listeners go through Mutable,
 * which copies the list when a running dispatch shares it, while CallInternal iterates its own
 * reference and afterwards carries out a clear that was requested meanwhile.
 */
#include "VIror/Core/Event/EventGroup.h"

#include "VIror/Core/Event/EventContext.h"

namespace VIror {

std::vector<EventCallback1>& EventGroup::Mutable() {
    if (!_callback1)
        _callback1 = std::make_shared<std::vector<EventCallback1>>();
    else if (_callback1.use_count() > 1)  // a dispatch holds this list: leave it as it is
        _callback1 = std::make_shared<std::vector<EventCallback1>>(*_callback1);
    return *_callback1;
}

void EventGroup::Add(const EventCallback1& callback) {
    if (!callback) return;
    Mutable().push_back(callback);
}

void EventGroup::Remove(const EventCallback1& callback) {
    if (!_callback1) return;
    const auto& list = *_callback1;
    // An index, unlike an iterator, stays valid when Mutable swaps in a copy of the list.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == callback) {
            auto& mine = Mutable();
            mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void EventGroup::Clear() {
    // Also cancels a pending request, so listeners added after this clear survive the end of the
    // dispatch.
    _markClear = false;
    if (!_callback1) return;
    // Emptying a shared list in place would pull the elements from under the dispatch iterating
    // it, so only this group's reference is dropped.
    if (_callback1.use_count() > 1)
        _callback1.reset();
    else
        _callback1->clear();  // keeps the storage for the next listeners
}

void EventGroup::RequestClear() {
    if (_dispatching)
        _markClear = true;
    else
        Clear();
}

void EventGroup::CallInternal(EventContext* context) {
    _dispatching = true;
    context->sender = owner;
    // This copy of the flag outlives the group, so it can still be read after a listener has
    // destroyed the group.
    const std::shared_ptr<bool> alive = m_alive;
    // The snapshot is released at the end of this block, before the deferred Clear below, which
    // can then reuse the list's storage if nothing else holds it.
    if (std::shared_ptr<std::vector<EventCallback1>> snapshot = _callback1) {
        try {
            for (const EventCallback1& callback : *snapshot) callback(context);
        } catch (...) {
            // Left set, the flag would make later RequestClear calls wait for a dispatch that has
            // already ended.
            if (*alive) _dispatching = false;
            throw;
        }
    }
    if (!*alive) return;
    _dispatching = false;
    if (_markClear) {
        _markClear = false;
        Clear();
    }
}

}  // namespace VIror
