#pragma once
// Counts the calls of operator new made by each thread. Including this header replaces the global
// operator new and delete of the executable, so include it in exactly one source file of a test or
// benchmark executable (its other files include nothing of it).
#include <cstddef>
#include <cstdlib>
#include <new>

namespace testing_support {
inline thread_local long t_allocations = 0;
// operator new calls made by the calling thread so far.
inline long AllocationsOnThisThread() { return t_allocations; }
}  // namespace testing_support

namespace testing_support::detail {
inline void* CountedAllocate(std::size_t size) {
    ++t_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace testing_support::detail

void* operator new(std::size_t size) { return testing_support::detail::CountedAllocate(size); }
void* operator new[](std::size_t size) { return testing_support::detail::CountedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return testing_support::detail::CountedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
