/*
 * Hands out ids counting up from 1; the atomic increment gives concurrent callers different
 * values.
 */
#include "VIror/Core/Event/EventCallback1.h"

#include <atomic>

namespace VIror {

std::uintptr_t EventCallback1::NextUniqueId() {
    static std::atomic<std::uintptr_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace VIror
