// One engine frame over a town of idle behaviours (each overrides Update with a counter and nothing
// else), against a plain loop of virtual Update calls over the same behaviours in the same run.
// Half the objects sit under parents, and every object also carries a behaviour that overrides no
// callback at all, as most of a scene's components do. The frame's allocations are counted too.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "common/AllocationCounter.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace {

struct Ticker : engine::Behaviour {
    long ticks = 0;
    void Update() override { ++ticks; }
};
struct Inert : engine::Behaviour {};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_IdleFrame(benchmark::State& state) {
    engine::Debug::SetConsoleOutput(false);
    const int n = static_cast<int>(state.range(0));
    std::vector<engine::Behaviour*> tickers;
    engine::Transform* parent = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* go = engine::GameObject::Create("o", i % 2 ? parent : nullptr);
        if (i % 2 == 0) parent = go->GetTransform();
        tickers.push_back(go->AddComponent<Ticker>());
        go->AddComponent<Inert>();
    }
    for (int i = 0; i < 3; ++i) engine::Engine::Step();  // Start, and the passes find what is overridden
    double oursSeconds = 0, plainSeconds = 0;
    long frames = 0, allocations = 0;
    for (auto _ : state) {
        const long a0 = testing_support::AllocationsOnThisThread();
        auto t0 = std::chrono::steady_clock::now();
        engine::Engine::Step();
        auto t1 = std::chrono::steady_clock::now();
        allocations += testing_support::AllocationsOnThisThread() - a0;
        for (engine::Behaviour* b : tickers) b->Update();
        auto t2 = std::chrono::steady_clock::now();
        oursSeconds += Seconds(t1 - t0);
        plainSeconds += Seconds(t2 - t1);
        ++frames;
    }
    if (static_cast<Ticker*>(tickers.front())->ticks != 2 * frames + 3) state.SkipWithError("Update count is off");
    state.counters["ours_us_per_frame"] = 1e6 * oursSeconds / static_cast<double>(frames);
    state.counters["plain_us_per_frame"] = 1e6 * plainSeconds / static_cast<double>(frames);
    state.counters["ratio"] = oursSeconds / plainSeconds;  // aim: at most 1.5
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);  // aim: 0
    engine::Engine::Shutdown();
}
BENCHMARK(BM_IdleFrame)->Arg(2000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
