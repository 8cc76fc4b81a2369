// The chunk manager's frame step with a camera panning one screen per second over a large
// decoration layer, against a plain scan over every decoration doing the same range test and the
// same activation, in the same run; and UnPack of 10,000 packed records against a hand decoder of
// the same bytes applying the same setters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "VIror/Base/Crypt.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "XGame/Chunk/ChunkLoadMgr.h"
#include "XGame/Chunk/ChunkLoadParser.h"
#include "XGame/Scene_Home/SceneRegionComp.h"
#include "common/AllocationCounter.h"
#include "common/MemoryProvider.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/SceneDocument.h"

namespace {

// Times two chunk operations against hand-written equivalents inside the same loop. For the frame
// step, World hands one set of decorations to both the manager and PlainScan and warms the manager
// up; Pan then moves the camera once per frame and both are timed on that position. For unpacking,
// Records builds bytes that are encoded to text once, then decoded by UnPack and HandUnPack onto
// the same object. Both benchmarks start through StartEngine and end with an engine shutdown,
// because they share the engine's static state.
constexpr float kChunk = 10;
constexpr int kScreenW = 160, kScreenH = 90;
constexpr float kOrtho = 15;  // the view: 53 x 30 units, about 5 x 3 chunks
constexpr float kFps = 60;

// Clears what an earlier benchmark left before setting up again. The fixed step of 1/60 s equals
// what Pan adds per call, so engine time and camera time advance together during warm-up.
void StartEngine() {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    engine::Debug::MarkMainThread();
    engine::Time::UseFixedStep(1.0f / kFps);
    VIror::AssetManager::DestoryInstance();
    engine::Screen::SetResolution(kScreenW, kScreenH);
}

// The plain form: every decoration, every frame: its chunk from its position, the same range
// test, and SetActive on a change.
struct PlainScan {
    struct Deco {
        engine::Vector3 position;
        // Null for a decoration outside the panned band; Step tests for that before switching it.
        engine::GameObject* instance;
        bool shown;
    };
    std::vector<Deco> decos;
    int count;
    void Step(engine::Vector3 cam) {
        // The shorter screen side maps to the orthographic size: m is 90, so hw = 15 * 160 / 90 =
        // 26.7 and hh = 15.
        const float m = std::min(kScreenW, kScreenH);
        const float hw = kOrtho * kScreenW / m, hh = kOrtho * kScreenH / m;
        // The lower bound takes in the previous chunk when the view edge lies in the first third
        // of its own: 23 gives q = 2.3 and index 1, while 25 gives 2.
        auto low = [](float v) {
            const float q = v / kChunk;
            int i = static_cast<int>(std::floor(q));
            if (q - std::floor(q) < 0.33f) --i;
            return std::max(i, 0);
        };
        // The mirror of low: an edge in the last third brings in the next chunk, so 27 gives 2.7
        // and index 3, while 25 stays at 2.
        auto high = [this](float v) {
            const float r = v / kChunk;
            int i = static_cast<int>(std::floor(r));
            if (r - std::floor(r) > 0.66f) ++i;
            return std::min(i, count - 1);
        };
        const int x0 = low(cam.x - hw), y0 = low(cam.y - hh), x1 = high(cam.x + hw), y1 = high(cam.y + hh);
        for (Deco& d : decos) {
            // The chunk is derived again for every decoration each frame, so the cost grows with
            // the whole layer, not with the view.
            const int cx = static_cast<int>(std::floor(d.position.x / kChunk));
            const int cy = static_cast<int>(std::floor(d.position.y / kChunk));
            const bool in = cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1;
            if (in == d.shown) continue;
            d.shown = in;
            if (d.instance) d.instance->SetActive(in);
        }
    }
};

// Holds raw pointers to engine objects, valid until the destructor shuts the engine down. Only one
// may exist at a time, since building one resets the engine.
struct World {
    std::shared_ptr<testing_support::MemoryProvider> provider;
    VIror::ChunkLoadMgr* mgr = nullptr;
    engine::Camera* camera = nullptr;
    PlainScan plain;
    float size = 0;
    float t = 0;  // pan time, seconds

    World(int chunks, int decorations) {
        StartEngine();
        VIror::ChunkLoadMgr::PrefabDestoryTime = 1e9f;  // nothing is destroyed: no instantiation once warm
        provider = std::make_shared<testing_support::MemoryProvider>();
        provider->Add("Assets/Deco/Tree.prefab",
                      std::make_unique<engine::Template>(
                          "Assets/Deco/Tree.prefab",
                          engine::SceneDocument::Parse(R"({"objects": [{"name": "Tree"}]})", "Assets/Deco/Tree.prefab")));
        VIror::AssetManager::Instance()->AddAssetProvider(provider, true);
        size = static_cast<float>(chunks) * kChunk;
        auto info = std::make_shared<VIror::ScenePrefabInfo>();
        info->assetPaths->push_back("Assets/Deco/Tree.prefab");
        std::mt19937 rng(7);
        // The margin keeps positions off the outer edges, so each falls in a chunk from 0 to
        // chunks - 1.
        std::uniform_real_distribution<float> pos(0.01f, size - 0.01f);
        plain.count = chunks;
        for (int i = 0; i < decorations; ++i) {
            VIror::PrefabInfo p;
            p.position = {pos(rng), pos(rng), 0};
            info->prefabInsList->push_back(p);
            plain.decos.push_back({p.position, nullptr, false});
        }
        engine::GameObject* camObject = engine::GameObject::Create("camera");
        camObject->SetActive(false);
        camera = camObject->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(kOrtho);
        engine::GameObject* go = engine::GameObject::Create("chunks");
        // Kept inactive until the collider, chunk count, camera and prefab info are set, so the
        // manager is switched on with its setup complete.
        go->SetActive(false);
        go->GetTransform()->SetPosition({size / 2, size / 2, 0});
        go->AddComponent<engine::BoxCollider2D>()->SetSize({size, size});
        mgr = go->AddComponent<VIror::ChunkLoadMgr>();
        mgr->_chunkCount = {chunks, chunks};
        mgr->SetOrthCamera(camera);
        mgr->SetScenePrefabInfo(info);
        go->SetActive(true);
        // The plain scan gets instances of its own for the decorations of the panned band.
        for (PlainScan::Deco& d : plain.decos)
            if (std::abs(d.position.y - size / 2) < 2 * kOrtho) d.instance = engine::GameObject::Create("plain");
        // Warm up: one whole pan there and back, every record of the band instantiated.
        const int warm = static_cast<int>(2 * PanSeconds() * kFps) + 10;
        // With 64 chunks one pan takes (640 - 60) / 53.3 = 10.875 s, so warm is about 1,315
        // frames: 1,305 there and back, plus 10.
        for (int i = 0; i < warm; ++i) {
            Pan();
            engine::Engine::Step();
        }
        // One more second of engine time with the camera still, so work left over from the pan can
        // finish before timing starts.
        for (int i = 0; i < 60; ++i) engine::Engine::Step();
    }
    ~World() {
        // The provider is still alive here, because members are destroyed only after this body has
        // run.
        engine::Engine::Shutdown();
        VIror::AssetManager::DestoryInstance();
        // The value is static, so the long one set by the constructor would otherwise carry over
        // to later code in the process.
        VIror::ChunkLoadMgr::PrefabDestoryTime = 30;
    }
    // One screen width per second, there and back across the world along its middle row.
    float PanSeconds() const { return (size - 4 * kOrtho) / (2 * kOrtho * kScreenW / kScreenH); }
    // Folds time into a triangle wave: x runs from 30 to size - 30 and back without a jump. As 30
    // exceeds the half width of 26.7, the view stays inside the world.
    engine::Vector3 Pan() {
        t += 1 / kFps;
        const float period = PanSeconds();
        float phase = std::fmod(t, 2 * period);
        if (phase > period) phase = 2 * period - phase;
        const float x = 2 * kOrtho + phase / period * (size - 4 * kOrtho);
        const engine::Vector3 p{x, size / 2, -10};
        camera->GetTransform()->SetPosition(p);
        return p;
    }
};

// One iteration is one frame. Moving the camera is not timed, and Update is called directly, so
// the rest of an engine step is not charged to the manager.
void BM_ChunkStepPanning(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    using Clock = std::chrono::steady_clock;
    double oursNs = 0, plainNs = 0;
    double allocs = 0, frames = 0;
    for (auto _ : state) {
        const engine::Vector3 cam = world.Pan();
        const long before = testing_support::AllocationsOnThisThread();
        const auto a = Clock::now();
        world.mgr->Update();
        const auto b = Clock::now();
        allocs += static_cast<double>(testing_support::AllocationsOnThisThread() - before);
        world.plain.Step(cam);
        const auto c = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(b - a).count();
        plainNs += std::chrono::duration<double, std::nano>(c - b).count();
        ++frames;
    }
    state.counters["ours_us_per_frame"] = oursNs / frames / 1000;
    state.counters["plain_us_per_frame"] = plainNs / frames / 1000;
    state.counters["ratio"] = oursNs / plainNs;
    state.counters["allocs_per_frame"] = allocs / frames;
    state.counters["instances"] = world.mgr->InstanceCount();
}
// Arguments are chunks per side and decorations. 3,000 frames are 50 s of panning: over two round
// trips at 64 chunks (21.75 s each), about two thirds of one at 200 (72.75 s).
BENCHMARK(BM_ChunkStepPanning)->Args({64, 50000})->Args({200, 100000})->Iterations(3000);

// 10,000 records: region, scene-object and renderer records in turn.
std::vector<uint8_t> Records(int n) {
    std::vector<uint8_t> b;
    auto u16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); };
    auto i32 = [&](int32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
    };
    // With its two-byte tag a record takes 22, 38 or 4 bytes, so 10,000 of them fill 213,334.
    for (int i = 0; i < n; ++i) {
        switch (i % 3) {
            case 0: u16(0); for (int k = 0; k < 5; ++k) i32(i + k); break;
            // Fields 3 to 5 are the cell size and get 2, 1, 2, where running values would grow
            // with i.
            case 1: u16(1); for (int k = 0; k < 9; ++k) i32(k == 3 || k == 4 || k == 5 ? 1 + k % 2 : i + k); break;
            default: u16(2); b.push_back(static_cast<uint8_t>(i & 1)); b.push_back(1); break;
        }
    }
    return b;
}

// The hand decoder: Base64 through the same Crypt call, then fixed-offset little-endian reads.
bool HandUnPack(engine::GameObject* go, const std::string& text) {
    const std::vector<uint8_t> bytes = VIror::Crypt::Base64ToByteArray(text);
    auto* region = go->GetComponent<VIror::SceneRegionComp>();
    auto* so = go->GetComponent<VIror::SceneObjectComp>();
    auto* urp = go->GetComponent<VIror::URPSpriteRenderer>();
    size_t p = 0;
    auto i32 = [&] {
        int32_t v;
        // memcpy works at any alignment, which matters because the record sizes leave fields off
        // four-byte boundaries. It takes the host's byte order, so it matches Records on a
        // little-endian machine.
        std::memcpy(&v, &bytes[p], 4);
        p += 4;
        return v;
    };
    while (p + 2 <= bytes.size()) {
        const uint16_t tag = static_cast<uint16_t>(bytes[p] | bytes[p + 1] << 8);
        p += 2;
        if (tag == 0 && p + 20 <= bytes.size()) {
            // Declarators are evaluated left to right, so the fields come off in record order; as
            // arguments of one call their order would not be fixed.
            const int c = i32(), m = i32(), x = i32(), y = i32(), z = i32();
            region->SetConfigId(c), region->SetTouchMask(m), region->SetCellPosition({x, y, z});
        } else if (tag == 1 && p + 36 <= bytes.size()) {
            const int c = i32(), g = i32(), d = i32(), sx = i32(), sy = i32(), sz = i32(), x = i32(), y = i32(), z = i32();
            so->SetConfigId(c), so->SetGroupId(g), so->SetDir(d), so->SetCellSize({sx, sy, sz}), so->SetCellPos({x, y, z});
            so->SetCellPosition({x, y, z});
        } else if (tag == 2 && p + 2 <= bytes.size()) {
            urp->SetFlipX(bytes[p] != 0), urp->SetFlipY(bytes[p + 1] != 0);
            p += 2;
        } else if (tag < 3) {
            // A known tag with too few bytes left is a failure. A tag of 3 or more matches no
            // branch, so just its two bytes are skipped.
            return false;
        }
    }
    // One leftover byte ends the loop unread and makes the result false.
    return p == bytes.size();
}

void BM_UnPack10000(benchmark::State& state) {
    StartEngine();
    engine::GameObject* go = engine::GameObject::Create("deco");
    go->AddComponent<VIror::SceneRegionComp>();
    go->AddComponent<VIror::SceneObjectComp>();
    go->AddComponent<VIror::URPSpriteRenderer>();
    const std::string text = VIror::Crypt::GetBase64String(Records(10000));
    using Clock = std::chrono::steady_clock;
    double oursNs = 0, handNs = 0;
    double n = 0;
    for (auto _ : state) {
        const auto a = Clock::now();
        benchmark::DoNotOptimize(VIror::ChunkLoadParser::UnPack(go, text));
        const auto b = Clock::now();
        benchmark::DoNotOptimize(HandUnPack(go, text));
        const auto c = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(b - a).count();
        handNs += std::chrono::duration<double, std::nano>(c - b).count();
        ++n;
    }
    state.counters["ours_us"] = oursNs / n / 1000;
    state.counters["hand_us"] = handNs / n / 1000;
    state.counters["ratio"] = oursNs / handNs;
    engine::Engine::Shutdown();
}
BENCHMARK(BM_UnPack10000);

}  // namespace
