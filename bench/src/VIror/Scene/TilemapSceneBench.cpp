// The object under a tap with 2,000 registered point targets (collider-backed, as buildings and
// decorations are) and the tap on empty ground, so every target is asked. The baseline walks a
// plain array of the same boxes in the same order: the ratio is the cost of the interface calls,
// the weak-handle checks and the collider hit test over the bare loop.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "VIror/Scene/SceneCamera.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneObject/ObjectBoundComp.h"
#include "VIror/Scene/TilemapScene.h"
#include "common/TimeSeconds.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/tilemap/Grid.h"

namespace {

struct Box {
    float x, y, hw, hh;
};

void BM_TilemapSceneGetScreenTarget(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    engine::Screen::SetResolution(800, 600);
    auto* root = engine::GameObject::Create("Town");
    root->SetActive(false);
    auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
    auto* camGo = engine::GameObject::Create("Camera", root->GetTransform());
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<engine::Camera>();
    auto* sceneCamera = camGo->AddComponent<VIror::SceneCamera>();
    sceneCamera->SetCamera(cam);
    auto* scene = root->AddComponent<VIror::TilemapScene>();
    scene->SetGridField(grid);
    scene->SetSceneCameraField(sceneCamera);
    root->SetActive(true);

    const int count = static_cast<int>(state.range(0));
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> pos(-40, 40);
    std::vector<Box> boxes;
    for (int i = 0; i < count; ++i) {
        Box b{pos(rng), pos(rng), 0.5f, 0.5f};
        if (std::abs(b.x) < 2 && std::abs(b.y) < 2) b.x += 5;  // keep the tapped spot empty
        auto* go = engine::GameObject::Create("target", grid->GetTransform());
        go->GetTransform()->SetPosition({b.x, b.y, 0});
        go->AddComponent<engine::BoxCollider2D>();
        scene->AddTouchTarget(go->AddComponent<VIror::ObjectBoundComp>());
        boxes.push_back(b);
    }
    const engine::Vector3 tap{400, 300, 0};  // the screen centre: world (0, 0)
    scene->GetScreenTarget(tap, -1);          // the one sort after the registrations

    double ours = 0, baseline = 0;
    engine::GameObject* hit = nullptr;
    int baseHit = -1;
    for (auto _ : state) {
        ours += testing_support::TimeSeconds([&] { hit = scene->GetScreenTarget(tap, -1); });
        baseline += testing_support::TimeSeconds([&] {
            const engine::Vector3 w = cam->ScreenToWorldPoint(tap);
            baseHit = -1;
            for (int i = 0; i < count; ++i) {
                const Box& b = boxes[static_cast<size_t>(i)];
                if (std::abs(w.x - b.x) <= b.hw && std::abs(w.y - b.y) <= b.hh) {
                    baseHit = i;
                    break;
                }
            }
        });
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(baseHit);
    }
    state.counters["ours_us"] = ours * 1e6 / static_cast<double>(state.iterations());
    state.counters["plain_us"] = baseline * 1e6 / static_cast<double>(state.iterations());
    state.counters["slowdown"] = ours / baseline;
    if ((hit != nullptr) != (baseHit >= 0)) state.SkipWithError("scene and plain scan disagree");
    engine::Engine::Shutdown();
    VIror::SceneContext::ResetForTests();
    engine::Screen::ResetForTests();
}
BENCHMARK(BM_TilemapSceneGetScreenTarget)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
