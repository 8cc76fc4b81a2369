// The culling work of one frame while the camera pans over N culled objects: CullingMgr's pass
// (spheres refreshed from the transforms, first states, results applied) and the culling group's
// test of every sphere with its transition reports, against a plain loop that does the same work
// on the same components in the same run: refresh each sphere, test it against the same view and
// count the transitions into the same kind of sink. Allocations of the culling frames are counted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "VIror/Base/Scheduler.h"
#include "VIror/Scene/Culling.h"
#include "VIror/Scene/CullingMgr.h"
#include "common/AllocationCounter.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CullingGroup.h"
#include "engine/render/Screen.h"

namespace {

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_CullingFrame(benchmark::State& state) {
    engine::Debug::SetConsoleOutput(false);
    engine::Screen::SetResolution(1280, 720);
    const int n = static_cast<int>(state.range(0));
    auto* camGo = engine::GameObject::Create("cam");
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->SetOrthographicSize(10);
    std::vector<VIror::Culling*> all;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    for (int i = 0; i < n; ++i) {
        auto* go = engine::GameObject::Create("c");
        go->GetTransform()->SetPosition({static_cast<float>(i % side) * 1.5f, static_cast<float>(i / side) * 1.5f, 0});
        auto* c = go->AddComponent<VIror::Culling>();
        c->SetRadius(0.5f);
        all.push_back(c);
    }
    VIror::CullingMgr* mgr = VIror::CullingMgr::Instance();
    mgr->SetCullingCamera(cam);
    const float span = static_cast<float>(side) * 1.5f;
    float x = 0;
    auto pan = [&] {
        x += 0.7f;
        if (x > span) x = 0;
        camGo->GetTransform()->SetPosition({x, span * 0.5f, -10});
    };
    for (int i = 0; i < 3; ++i) {
        pan();
        mgr->OnUpdate({});
        engine::CullingGroup::EvaluateAll();
    }
    std::vector<uint8_t> plainState(all.size(), 0);
    long plainTransitions = 0;
    double oursSeconds = 0, plainSeconds = 0;
    long frames = 0, allocations = 0;
    for (auto _ : state) {
        pan();
        const long a0 = testing_support::AllocationsOnThisThread();
        auto t0 = std::chrono::steady_clock::now();
        mgr->OnUpdate({});
        engine::CullingGroup::EvaluateAll();
        auto t1 = std::chrono::steady_clock::now();
        allocations += testing_support::AllocationsOnThisThread() - a0;
        // The same view, the same spheres, the same transition test, in one plain loop.
        const engine::Vector3 o = camGo->GetTransform()->GetPosition();
        const float halfH = cam->GetOrthographicSize(), halfW = halfH * cam->GetAspect();
        const float nearZ = cam->GetNearClipPlane(), farZ = cam->GetFarClipPlane();
        for (size_t i = 0; i < all.size(); ++i) {
            const engine::BoundingSphere s = all[i]->GetBoundingSphere();
            const float dx = s.position.x - o.x, dy = s.position.y - o.y, dz = s.position.z - o.z;
            const uint8_t now = std::fabs(dx) <= halfW + s.radius && std::fabs(dy) <= halfH + s.radius &&
                                        dz + s.radius >= nearZ && dz - s.radius <= farZ
                                    ? 2
                                    : 1;
            if (now != plainState[i]) {
                plainState[i] = now;
                ++plainTransitions;
            }
        }
        auto t2 = std::chrono::steady_clock::now();
        oursSeconds += Seconds(t1 - t0);
        plainSeconds += Seconds(t2 - t1);
        ++frames;
    }
    benchmark::DoNotOptimize(plainTransitions);
    state.counters["ours_us_per_frame"] = 1e6 * oursSeconds / static_cast<double>(frames);
    state.counters["plain_us_per_frame"] = 1e6 * plainSeconds / static_cast<double>(frames);
    state.counters["ratio"] = oursSeconds / plainSeconds;  // aim: at most 1.5
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    engine::Engine::Shutdown();
    VIror::CullingMgr::DestoryInstance();
    VIror::Scheduler::DestoryInstance();
}
BENCHMARK(BM_CullingFrame)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
