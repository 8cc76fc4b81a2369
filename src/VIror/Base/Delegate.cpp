/*
 * Hands out delegate identities from one atomic counter shared by all threads.
 */
#include "VIror/Base/Delegate.h"

#include <atomic>

namespace VIror::detail {

std::uintptr_t NextDelegateId() {
    static std::atomic<std::uintptr_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace VIror::detail
