// One Scheduler pass over 10,000 entries with 10% of them removed and 10% added each frame,
// against a plain vector with a hash map index doing the same work, in the same run. The
// allocations each frame makes on this thread are counted for both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <random>
#include <unordered_map>
#include <vector>

#include "VIror/Base/Scheduler.h"
#include "common/AllocationCounter.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace {

constexpr int Live = 10000;
constexpr int Churn = Live / 10;

struct Counter : VIror::IUpdate {
    long calls = 0;
    void OnUpdate(const std::any&) override { ++calls; }
};

// The plain form of the same rules: a vector of entries and a hash map from callback to index,
// removed entries marked during the pass and compacted in one sweep after it.
class ReferenceScheduler {
public:
    struct Entry {
        VIror::IUpdate* callback;
        std::any param;
        bool once, removed;
    };
    void AddUpdate(VIror::IUpdate* cb, bool once) {
        if (auto it = index.find(cb); it != index.end()) {
            list[it->second].removed = false;
            return;
        }
        index.emplace(cb, list.size());
        list.push_back({cb, {}, once, false});
    }
    void RemoveUpdate(VIror::IUpdate* cb) {
        if (auto it = index.find(cb); it != index.end()) list[it->second].removed = true;
    }
    void Update() {
        const size_t n = list.size();
        bool any = false;
        for (size_t i = 0; i < n; ++i) {
            Entry& e = list[i];
            if (e.removed) {
                any = true;
                continue;
            }
            e.callback->OnUpdate(e.param);
            if (e.once) e.removed = any = true;
        }
        if (!any) return;
        size_t kept = 0;
        for (size_t read = 0; read < list.size(); ++read) {
            if (list[read].removed) {
                index.erase(list[read].callback);
                continue;
            }
            if (kept != read) {
                list[kept] = std::move(list[read]);
                index[list[kept].callback] = kept;
            }
            ++kept;
        }
        list.resize(kept);
    }

private:
    std::vector<Entry> list;
    std::unordered_map<VIror::IUpdate*, size_t> index;
};

// The same seeded churn for both: which live entries leave and which idle ones join, per frame.
struct Plan {
    std::vector<std::vector<int>> leave, join;
    explicit Plan(int frames) {
        std::mt19937 rng(42);
        std::vector<int> live(Live), idle(Churn);
        for (int i = 0; i < Live; ++i) live[i] = i;
        for (int i = 0; i < Churn; ++i) idle[i] = Live + i;
        for (int f = 0; f < frames; ++f) {
            std::shuffle(live.begin(), live.end(), rng);
            std::vector<int> out(live.end() - Churn, live.end());
            std::copy(idle.begin(), idle.end(), live.end() - Churn);
            leave.push_back(out);
            join.push_back(idle);
            idle = out;
        }
    }
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_SchedulerPassWithChurn(benchmark::State& state) {
    engine::Debug::SetConsoleOutput(false);
    constexpr int Frames = 64;
    const Plan plan(Frames);
    std::vector<Counter> ours(Live + Churn), reference(Live + Churn);
    VIror::Scheduler::DestoryInstance();
    VIror::Scheduler& s = *VIror::Scheduler::Instance();
    ReferenceScheduler r;
    for (int i = 0; i < Live; ++i) {
        s.AddUpdate(&ours[i], false);
        r.AddUpdate(&reference[i], false);
    }
    double oursSeconds = 0, referenceSeconds = 0;
    long oursAllocations = 0, referenceAllocations = 0;
    int frame = 0;
    for (auto _ : state) {
        const auto& leave = plan.leave[frame % Frames];
        const auto& join = plan.join[frame % Frames];
        const long a0 = testing_support::AllocationsOnThisThread();
        auto t0 = std::chrono::steady_clock::now();
        for (int i : leave) s.RemoveUpdate(&ours[i]);
        for (int i : join) s.AddUpdate(&ours[i], false);
        s.Update();
        auto t1 = std::chrono::steady_clock::now();
        const long a1 = testing_support::AllocationsOnThisThread();
        for (int i : leave) r.RemoveUpdate(&reference[i]);
        for (int i : join) r.AddUpdate(&reference[i], false);
        r.Update();
        auto t2 = std::chrono::steady_clock::now();
        if (frame >= Frames) {  // the first round of the plan is the warm-up
            oursAllocations += a1 - a0;
            referenceAllocations += testing_support::AllocationsOnThisThread() - a1;
        }
        oursSeconds += Seconds(t1 - t0);
        referenceSeconds += Seconds(t2 - t1);
        ++frame;
    }
    state.counters["ours_us_per_frame"] = 1e6 * oursSeconds / frame;
    state.counters["reference_us_per_frame"] = 1e6 * referenceSeconds / frame;
    state.counters["ratio"] = oursSeconds / referenceSeconds;  // aim: at most 1
    const double warm = frame > Frames ? frame - Frames : 1;
    state.counters["ours_allocs_per_frame"] = static_cast<double>(oursAllocations) / warm;  // aim: 0
    state.counters["plain_allocs_per_frame"] = static_cast<double>(referenceAllocations) / warm;
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i].calls != reference[i].calls) {
            state.SkipWithError("call counts differ from the reference");
            break;
        }
    VIror::Scheduler::DestoryInstance();
    engine::Engine::Shutdown();
}
BENCHMARK(BM_SchedulerPassWithChurn)->Iterations(640)->Unit(benchmark::kMicrosecond);

}  // namespace
