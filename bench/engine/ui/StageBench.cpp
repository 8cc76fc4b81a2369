// The stage's per-frame sort of 500 world-space panels by Y while their objects move, against a
// std::sort of the same panels' (Y, index) pairs into a kept vector in the same run. The sort's
// allocations after its first call are counted (aim: none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "common/AllocationCounter.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Stage.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SortWorldSpacePanels(benchmark::State& state) {
    engine::Debug::SetConsoleOutput(false);
    const int n = static_cast<int>(state.range(0));
    engine::ui::Stage* stage = engine::ui::Stage::Instance();
    std::vector<engine::Transform*> moved;
    for (int i = 0; i < n; ++i) {
        auto* go = engine::GameObject::Create("p");
        go->GetTransform()->SetPosition({0, static_cast<float>((i * 7919) % 997), 0});
        moved.push_back(go->GetTransform());
        stage->AddChildByPanelOrder(std::make_unique<engine::ui::Panel>(go));
    }
    stage->SortWorldSpacePanelsByYOrder(0);  // the scratch collections are made here
    std::vector<std::pair<float, int>> plain;
    plain.reserve(n);
    double oursSeconds = 0, plainSeconds = 0;
    long frames = 0, allocations = 0;
    size_t step = 0;
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k, ++step) {  // a few panels move each frame
            engine::Transform* t = moved[(step * 37) % moved.size()];
            t->SetPosition({0, static_cast<float>((step * 131) % 997), 0});
        }
        const long a0 = testing_support::AllocationsOnThisThread();
        auto t0 = std::chrono::steady_clock::now();
        stage->SortWorldSpacePanelsByYOrder(0);
        auto t1 = std::chrono::steady_clock::now();
        allocations += testing_support::AllocationsOnThisThread() - a0;
        plain.clear();
        for (int i = 0; i < n; ++i) plain.emplace_back(moved[i]->GetPosition().y, i);
        std::sort(plain.begin(), plain.end(), [](const auto& a, const auto& b) {
            return a.first != b.first ? a.first > b.first : a.second < b.second;
        });
        benchmark::DoNotOptimize(plain.data());
        auto t2 = std::chrono::steady_clock::now();
        oursSeconds += Seconds(t1 - t0);
        plainSeconds += Seconds(t2 - t1);
        ++frames;
    }
    state.counters["ours_us_per_frame"] = 1e6 * oursSeconds / static_cast<double>(frames);
    state.counters["plain_us_per_frame"] = 1e6 * plainSeconds / static_cast<double>(frames);
    state.counters["ratio"] = oursSeconds / plainSeconds;
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);  // aim: 0
    engine::ui::Stage::Reset();
    engine::Engine::Shutdown();
}
BENCHMARK(BM_SortWorldSpacePanels)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
