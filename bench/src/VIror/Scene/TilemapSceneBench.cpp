// The object under a tap with 2,000 registered point targets (collider-backed, as buildings and
// decorations are) and the tap on empty ground, with nothing moved since the last tap and with one
// target moved just before it. The baseline walks a plain array of the same boxes in the same
// order: the ratio is the cost of the scene's query over the bare loop.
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

// A town of count collider targets under one grid, registered with its scene; the boxes are the
// same targets for the plain scan, in the same order.
struct Town {
    engine::Camera* cam = nullptr;
    VIror::TilemapScene* scene = nullptr;
    std::vector<engine::GameObject*> objects;
    std::vector<Box> boxes;
};

Box RandomBox(std::mt19937& rng) {
    std::uniform_real_distribution<float> pos(-40, 40);
    Box b{pos(rng), pos(rng), 0.5f, 0.5f};
    if (std::abs(b.x) < 2 && std::abs(b.y) < 2) b.x += 5;  // keep the tapped spot empty
    return b;
}

Town MakeTown(int count, std::mt19937& rng) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    engine::Screen::SetResolution(800, 600);
    Town town;
    auto* root = engine::GameObject::Create("Town");
    root->SetActive(false);
    auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
    auto* camGo = engine::GameObject::Create("Camera", root->GetTransform());
    camGo->SetTag("MainCamera");
    town.cam = camGo->AddComponent<engine::Camera>();
    auto* sceneCamera = camGo->AddComponent<VIror::SceneCamera>();
    sceneCamera->SetCamera(town.cam);
    town.scene = root->AddComponent<VIror::TilemapScene>();
    town.scene->SetGridField(grid);
    town.scene->SetSceneCameraField(sceneCamera);
    root->SetActive(true);
    for (int i = 0; i < count; ++i) {
        const Box b = RandomBox(rng);
        auto* go = engine::GameObject::Create("target", grid->GetTransform());
        go->GetTransform()->SetPosition({b.x, b.y, 0});
        go->AddComponent<engine::BoxCollider2D>();
        town.scene->AddTouchTarget(go->AddComponent<VIror::ObjectBoundComp>());
        town.objects.push_back(go);
        town.boxes.push_back(b);
    }
    return town;
}

int PlainScan(const std::vector<Box>& boxes, engine::Vector3 w) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        if (std::abs(w.x - b.x) <= b.hw && std::abs(w.y - b.y) <= b.hh) return static_cast<int>(i);
    }
    return -1;
}

// The counters of a run (seconds summed over the iterations), a check that both sides agree on
// the last tap, and the teardown of the town.
void Finish(benchmark::State& state, double ours, double baseline, bool oursHit, bool plainHit) {
    state.counters["ours_us"] = ours * 1e6 / static_cast<double>(state.iterations());
    state.counters["plain_us"] = baseline * 1e6 / static_cast<double>(state.iterations());
    state.counters["slowdown"] = ours / baseline;
    if (oursHit != plainHit) state.SkipWithError("scene and plain scan disagree");
    engine::Engine::Shutdown();
    VIror::SceneContext::ResetForTests();
    engine::Screen::ResetForTests();
}

void BM_TilemapSceneGetScreenTarget(benchmark::State& state) {
    std::mt19937 rng(7);
    Town town = MakeTown(static_cast<int>(state.range(0)), rng);
    const engine::Vector3 tap{400, 300, 0};  // the screen centre: world (0, 0)
    town.scene->GetScreenTarget(tap, -1);     // the one sort after the registrations

    double ours = 0, baseline = 0;
    engine::GameObject* hit = nullptr;
    int baseHit = -1;
    for (auto _ : state) {
        ours += testing_support::TimeSeconds([&] { hit = town.scene->GetScreenTarget(tap, -1); });
        baseline += testing_support::TimeSeconds(
            [&] { baseHit = PlainScan(town.boxes, town.cam->ScreenToWorldPoint(tap)); });
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(baseHit);
    }
    Finish(state, ours, baseline, hit != nullptr, baseHit >= 0);
}
BENCHMARK(BM_TilemapSceneGetScreenTarget)->Arg(2000)->Unit(benchmark::kMicrosecond);

// One target moves to a new random spot, then a tap on empty ground: the scene files the moved
// target again before asking. The plain side moves the same box in its array, then scans.
void BM_TilemapSceneTapAfterOneMove(benchmark::State& state) {
    std::mt19937 rng(7);
    Town town = MakeTown(static_cast<int>(state.range(0)), rng);
    const engine::Vector3 tap{400, 300, 0};
    town.scene->GetScreenTarget(tap, -1);
    std::uniform_int_distribution<size_t> pick(0, town.objects.size() - 1);

    double ours = 0, baseline = 0;
    engine::GameObject* hit = nullptr;
    int baseHit = -1;
    for (auto _ : state) {
        const size_t i = pick(rng);
        const Box b = RandomBox(rng);
        ours += testing_support::TimeSeconds([&] {
            town.objects[i]->GetTransform()->SetPosition({b.x, b.y, 0});
            hit = town.scene->GetScreenTarget(tap, -1);
        });
        baseline += testing_support::TimeSeconds([&] {
            town.boxes[i] = b;
            baseHit = PlainScan(town.boxes, town.cam->ScreenToWorldPoint(tap));
        });
        benchmark::DoNotOptimize(hit);
        benchmark::DoNotOptimize(baseHit);
    }
    Finish(state, ours, baseline, hit != nullptr, baseHit >= 0);
}
BENCHMARK(BM_TilemapSceneTapAfterOneMove)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
