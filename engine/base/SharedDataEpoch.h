#pragma once
// A run-wide count that moves on whenever data C++ shares with scripts may have changed behind the
// back of a C++ cache of it. A script changes shared data only by calling into C++, and every call
// from a script into C++ moves the count on (the Lua bridge's trampoline); C++ that edits such data
// in place outside those calls moves it on itself (NoteSharedDataWrite). A cache that checked the
// values it read at count N need not check them again while the count is still N. Main thread, like
// the scripts (the relaxed atomic only keeps other threads' stray reads defined).
#include <atomic>
#include <cstdint>

namespace engine {

inline std::atomic<std::uint64_t> sharedDataEpoch{1};

inline std::uint64_t SharedDataEpoch() { return sharedDataEpoch.load(std::memory_order_relaxed); }

inline void NoteSharedDataWrite() {
    sharedDataEpoch.store(sharedDataEpoch.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

}  // namespace engine
