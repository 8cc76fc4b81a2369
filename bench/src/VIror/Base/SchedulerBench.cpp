// One Scheduler pass over 10,000 entries with 10% of them removed and 10% added each frame,
// against the plain reference (a linear search per registration and one erase per leaving entry).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <any>
#include <chrono>
#include <random>
#include <vector>

#include "VIror/Base/Scheduler.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace {

constexpr int Live = 10000;
constexpr int Churn = Live / 10;

struct Counter : VIror::IUpdate {
    long calls = 0;
    void OnUpdate(const std::any&) override { ++calls; }
};

// The straightforward form of the same rules.
class ReferenceScheduler {
public:
    struct Entry {
        VIror::IUpdate* callback;
        std::any param;
        bool once, removed;
    };
    void AddUpdate(VIror::IUpdate* cb, bool once) {
        for (Entry& e : list)
            if (e.callback == cb) {
                e.removed = false;
                return;
            }
        list.push_back({cb, {}, once, false});
    }
    void RemoveUpdate(VIror::IUpdate* cb) {
        for (Entry& e : list)
            if (e.callback == cb) {
                e.removed = true;
                return;
            }
    }
    void Update() {
        const size_t n = list.size();
        std::vector<VIror::IUpdate*> leaving;
        for (size_t i = 0; i < n; ++i) {
            Entry& e = list[i];
            if (e.removed) {
                leaving.push_back(e.callback);
                continue;
            }
            e.callback->OnUpdate(e.param);
            if (e.once) {
                e.removed = true;
                leaving.push_back(e.callback);
            }
        }
        for (VIror::IUpdate* cb : leaving)
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->callback == cb && it->removed) {
                    list.erase(it);
                    break;
                }
    }

private:
    std::vector<Entry> list;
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
    int frame = 0;
    for (auto _ : state) {
        const auto& leave = plan.leave[frame % Frames];
        const auto& join = plan.join[frame % Frames];
        auto t0 = std::chrono::steady_clock::now();
        for (int i : leave) s.RemoveUpdate(&ours[i]);
        for (int i : join) s.AddUpdate(&ours[i], false);
        s.Update();
        auto t1 = std::chrono::steady_clock::now();
        for (int i : leave) r.RemoveUpdate(&reference[i]);
        for (int i : join) r.AddUpdate(&reference[i], false);
        r.Update();
        auto t2 = std::chrono::steady_clock::now();
        oursSeconds += Seconds(t1 - t0);
        referenceSeconds += Seconds(t2 - t1);
        ++frame;
    }
    state.counters["ours_us_per_frame"] = 1e6 * oursSeconds / frame;
    state.counters["reference_us_per_frame"] = 1e6 * referenceSeconds / frame;
    state.counters["speedup"] = referenceSeconds / oursSeconds;
    for (size_t i = 0; i < ours.size(); ++i)
        if (ours[i].calls != reference[i].calls) {
            state.SkipWithError("call counts differ from the reference");
            break;
        }
    VIror::Scheduler::DestoryInstance();
    engine::Engine::Shutdown();
}
BENCHMARK(BM_SchedulerPassWithChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
