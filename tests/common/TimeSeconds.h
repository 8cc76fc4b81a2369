#pragma once
#include <chrono>
#include <utility>

namespace testing_support {

// Wall-clock seconds that one call of f takes (benchmarks time ours and the baseline this way).
template <class F>
double TimeSeconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    std::forward<F>(f)();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace testing_support
