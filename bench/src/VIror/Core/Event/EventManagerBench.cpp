// EventManager.DispatchEvent with 1, 10 and 100 listeners: its cost against calling the same
// std::function listeners in a plain loop, and its allocations once warmed up (there must be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "VIror/Core/Event/EventManager.h"

namespace {
// Raised by the replaced operator new on whichever thread allocates, hence atomic;
// BM_DispatchEvent takes the difference of two reads.
std::atomic<long> g_allocations{0};
}

// Counts every allocation of the process; the replaced pair is matched, whatever the compiler
// infers from inlining it.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure and throw, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_DispatchEvent(benchmark::State& state) {
    const int listeners = static_cast<int>(state.range(0));
    VIror::EventManager events;
    long oursSum = 0, referenceSum = 0;
    std::vector<std::function<void(VIror::EventContext*)>> reference;
    for (int i = 0; i < listeners; ++i) {
        // Each listener adds its index plus the dispatched 1: with 10 listeners one dispatch adds
        // 45 + 10 = 55 to the sum.
        events.AddEventListener("BuildingMove", [&oursSum, i](VIror::EventContext* c) {
            oursSum += i + std::any_cast<int>(c->data);
        });
        reference.push_back([&referenceSum, i](VIror::EventContext* c) {
            referenceSum += i + std::any_cast<int>(c->data);
        });
    }
    VIror::EventContext context;
    for (int i = 0; i < 16; ++i) events.DispatchEvent("BuildingMove", 1);  // warm-up: the context pool fills
    // The warm-up dispatches had no counterpart in the reference loop, so their share is dropped
    // or the two sums could not match at the end.
    oursSum = 0;

    double oursSeconds = 0, referenceSeconds = 0;
    long iterations = 0;
    // Read once setup and warm-up are over, so listener registration and vector growth stay out of
    // the count. What the plain loop allocates is inside it.
    const long before = g_allocations.load();
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        events.DispatchEvent("BuildingMove", 1);
        auto t1 = std::chrono::steady_clock::now();
        // Set within the timed part because DispatchEvent is also handed its value on every call.
        context.data = 1;
        for (auto& f : reference) f(&context);
        auto t2 = std::chrono::steady_clock::now();
        oursSeconds += Seconds(t1 - t0);
        referenceSeconds += Seconds(t2 - t1);
        ++iterations;
    }
    // Taken before the counters are filled in, as inserting into that map allocates too.
    const long allocations = g_allocations.load() - before;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["ours_ns"] = 1e9 * oursSeconds / static_cast<double>(iterations);
    state.counters["plain_loop_ns"] = 1e9 * referenceSeconds / static_cast<double>(iterations);
    state.counters["ratio_to_plain_loop"] = oursSeconds / referenceSeconds;
    if (allocations != 0) state.SkipWithError("DispatchEvent allocated after warm-up");
    if (oursSum != referenceSum) state.SkipWithError("listener results differ");
}
// The reported time spans both sides and the clock reads; the cost of each side is in the
// counters.
BENCHMARK(BM_DispatchEvent)->Arg(1)->Arg(10)->Arg(100);

}  // namespace
