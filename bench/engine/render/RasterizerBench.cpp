// Drawing a 1280 x 720 frame of 10,000 sprites (50 distinct sprites) over a 64 x 64 tilemap, three
// ways over the same sorted triangles in one run:
//   - the rasteriser on all cores (BM_Frame/threads:0) and on one core (threads:1);
//   - a plain single-thread reference that tests every pixel of each triangle's box and blends it
//     (BM_ReferenceRasterizer);
//   - the floor: a memcpy of the bytes of every covered pixel box (BM_MemcpyFloor).
// BM_Ratios prints frames per second and the ratios (all cores against the reference, one core
// against the floor). BM_URPSpriteFlips: 10,000 sprite mesh renderers over 50 sprites hold 50
// shared meshes, and a frame that toggles every flip counts the allocations it makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "VIror/Base/Scheduler.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/BandWorkers.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/LightField.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

namespace {
// Atomic because worker threads may allocate while a frame is drawn. Relaxed order is enough, as
// only the count matters and it guards no other data.
std::atomic<long long> g_allocations{0};
}  // namespace

// Counting every allocation of the process. gcc sees malloc and free through the replaced operators
// after inlining and reports a mismatch that is none: these operators are the pair.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// The library's default array form of new calls this one, so arrays are counted too. malloc may
// return null for a size of 0, which would look like a failure, so at least one byte is requested.
void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// The memory came from malloc, so both forms of delete must hand it to free. The sized form is
// replaced as well because compilers may call it when they know the object's size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;

// Kinds has to match the atlas built below, which holds 10 columns by 5 rows of sprites.
constexpr int W = 1280, H = 720, Sprites = 10000, Kinds = 50, MapSize = 64;

// Owns the textures, sprites and tile, which the sprites, tile and renderers are given as raw
// pointers. They must therefore outlive every renderer that draws with them.
struct Scene {
    std::unique_ptr<Texture2D> atlas, tileTexture;
    std::vector<std::unique_ptr<Sprite>> kinds;
    std::unique_ptr<Sprite> tileSprite;
    std::unique_ptr<Tile> tile;
    Camera* camera = nullptr;
    Frame frame;
    DrawList list;  // the sorted triangles of one frame, for the reference and the floor
    LightField lights;
};

// Built on the first call and shared by the benchmarks, so the game objects are created only once.
// It is never freed, which keeps the raw pointers to its sprites and textures valid until the
// process ends.
Scene& TheScene() {
    static Scene* s = [] {
        auto* sc = new Scene;
        Debug::SetConsoleOutput(false);
        Debug::MarkMainThread();
        Time::UseFixedStep(1.0f / 60.0f);
        Screen::SetResolution(W, H);
        // A 320 x 160 atlas of 50 32 x 32 sprites with transparent corners.
        sc->atlas = std::make_unique<Texture2D>(320, 160);
        std::vector<Color32> px(320 * 160);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 320; ++x) {
                // Position relative to the centre of the 32 x 32 cell, from -16 to 15. At x 0, y 0
                // the squared distance is 512, above 225, so the texel is transparent; at x 16, y
                // 16 it is 0 and the texel is opaque.
                const int cx = x % 32 - 16, cy = y % 32 - 16;
                const bool in = cx * cx + cy * cy < 15 * 15;
                // The casts keep the low 8 bits, so the red value restarts after 255: x 300 gives
                // 44.
                px[static_cast<size_t>(y) * 320 + x] = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                                        static_cast<std::uint8_t>(x ^ y), static_cast<std::uint8_t>(in ? 255 : 0)};
            }
        sc->atlas->SetPixels32(px);
        sc->atlas->Apply();
        for (int k = 0; k < Kinds; ++k) {
            // Ten sprites to a row: k 23 is column 3, row 2, so its rectangle starts at 96, 64.
            sc->kinds.push_back(std::make_unique<Sprite>("k", Rect{static_cast<float>(k % 10 * 32), static_cast<float>(k / 10 * 32), 32, 32},
                                                         Vector2{0.5f, 0.5f}, 100.0f));
            sc->kinds.back()->SetTexture(sc->atlas.get());
        }
        sc->tileTexture = std::make_unique<Texture2D>(64, 32);
        std::vector<Color32> tp(64 * 32, Color32{90, 160, 70, 255});
        sc->tileTexture->SetPixels32(tp);
        sc->tileTexture->Apply();
        sc->tileSprite = std::make_unique<Sprite>("tile", Rect{0, 0, 64, 32}, Vector2{0.5f, 0.5f}, 64.0f);
        sc->tileSprite->SetTexture(sc->tileTexture.get());
        sc->tile = std::make_unique<Tile>();
        sc->tile->SetSprite(sc->tileSprite.get());

        GameObject* cam = GameObject::Create("camera");
        // The view is centred on y 8 and reaches 3.6 units up and down, and 3.6 * 1280 / 720 = 6.4
        // units to each side. The sprite positions below are spread over just that area.
        cam->GetTransform()->SetPosition({0, 8, -10});
        sc->camera = cam->AddComponent<Camera>();
        sc->camera->SetOrthographicSize(3.6f);  // 100 pixels a unit: each sprite covers 32 x 32 pixels

        GameObject* grid = GameObject::Create("grid");
        grid->AddComponent<Grid>();
        GameObject* ground = GameObject::Create("ground");
        ground->GetTransform()->SetParent(grid->GetTransform());
        auto* map = ground->AddComponent<Tilemap>();
        ground->AddComponent<TilemapRenderer>();
        for (int x = 0; x < MapSize; ++x)
            for (int y = 0; y < MapSize; ++y) map->SetTile({x, y, 0}, sc->tile.get());

        std::uint32_t seed = 1;
        // A small generator with a fixed seed, so each run places the same sprites. The unsigned
        // product wraps at 32 bits, and the division scales the result to between 0 and 1: the
        // first draw is 1015568748 / 4294967296, about 0.236.
        auto next = [&] { return static_cast<float>(static_cast<double>(seed = seed * 1664525u + 1013904223u) / 4294967296.0); };
        for (int i = 0; i < Sprites; ++i) {
            GameObject* go = GameObject::Create("s");
            // A braced list is evaluated from left to right, so x takes the first draw and y the
            // second. In a plain function call the order would be unspecified and the layout could
            // differ between compilers.
            go->GetTransform()->SetPosition({next() * 12.8f - 6.4f, 8 + next() * 7.2f - 3.6f, 0});
            auto* r = go->AddComponent<SpriteRenderer>();
            r->SetSprite(sc->kinds[static_cast<size_t>(i % Kinds)].get());
            // A draw of 0.3 gives 1.2, cut to 1, so the order is 2. The sprites spread over
            // several sorting orders and the sort has real work to do.
            r->SetSortingOrder(1 + static_cast<int>(next() * 4));
        }
        sc->frame.Resize(W, H);
        return sc;
    }();
    return *s;
}

// The triangles of the frame as the rasteriser sorts them, built once for the reference and floor.
void BuildList(Scene& s) {
    // A filled list is kept as it is, so later changes to the scene do not show in it until
    // someone calls Clear.
    if (!s.list.Commands().empty()) return;
    const Camera& c = *s.camera;
    // The second argument is the half width of the view, derived from the half height: 3.6 * 1280
    // / 720 = 6.4.
    s.list.Begin(c.GetWorldToCameraMatrix(), c.GetOrthographicSize() * W / H, c.GetOrthographicSize(), W, H, c.GetSortAxis());
    for (const Renderer* r : Renderer::All()) {
        // Disabled renderers and those outside the view add no triangles. The view was set by
        // Begin, so Begin has to come first.
        if (!r->IsActiveAndEnabled() || !s.list.Visible(r->GetBounds())) continue;
        s.list.SetKey(SortingLayer::GetLayerValueFromID(r->GetSortingLayerID()), r->GetSortingOrder(),
                      r->GetTransform()->GetPosition(), r->GetInstanceID());
        r->Draw(s.list);
    }
    s.list.Sort();
}

// The plain reference: every pixel of each triangle's box, an inside test, nearest texel, blend.
void ReferenceRasterize(const DrawList& list, Frame& frame) {
    // Works through the commands in list order, so the list must already be sorted for later
    // sprites to cover earlier ones. The frame is not cleared here: each pass blends over what the
    // previous one left.
    const auto& v = list.Vertices();
    const auto& idx = list.Indices();
    for (const DrawCommand& c : list.Commands()) {
        // Every command needs a texture, as the pointer is used without a test.
        const Texture2D* tex = c.texture;
        const int tw = tex->GetWidth(), th = tex->GetHeight();
        // Takes whole triangles only: with 7 indices it draws those starting at 0 and 3 and leaves
        // the last index alone.
        for (std::uint32_t i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount; i += 3) {
            const DrawVertex &a = v[idx[i]], &b = v[idx[i + 1]], &d = v[idx[i + 2]];
            // Twice the signed area; its sign depends on the winding. Dividing the weights by it
            // cancels the sign, so triangles of either winding are drawn. Zero is skipped because
            // it would be a division by zero.
            const float area = (b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x);
            if (area == 0) continue;
            // The box is cut to the frame, which keeps the writes inside it. A triangle wholly to
            // the right, say x 1300 to 1332, gets x0 1300 and x1 1279, so the loops do not run.
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min({a.x, b.x, d.x}))));
            const int x1 = std::min(frame.width - 1, static_cast<int>(std::ceil(std::max({a.x, b.x, d.x}))));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, d.y}))));
            const int y1 = std::min(frame.height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, d.y}))));
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) {
                    const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
                    // Each weight is the share of the area opposite its corner, and the three add
                    // up to 1. For corners (0,0), (4,0), (0,4) the area is 16, and the centre of
                    // pixel 0,0 gets 0.75, 0.125 and 0.125. A negative weight means outside;
                    // exactly 0, on an edge, counts as inside.
                    const float w0 = ((b.x - px) * (d.y - py) - (b.y - py) * (d.x - px)) / area;
                    const float w1 = ((d.x - px) * (a.y - py) - (d.y - py) * (a.x - px)) / area;
                    const float w2 = 1 - w0 - w1;
                    if (w0 < 0 || w1 < 0 || w2 < 0) continue;
                    const float u = w0 * a.u + w1 * b.u + w2 * d.u, vv = w0 * a.v + w1 * b.v + w2 * d.v;
                    // A u of 1 would give texel 320 in a texture 320 wide, so it is clamped to
                    // 319.
                    const int sx = std::clamp(static_cast<int>(u * static_cast<float>(tw)), 0, tw - 1);
                    const int sy = std::clamp(static_cast<int>(vv * static_cast<float>(th)), 0, th - 1);
                    const Color32 t = tex->Texels()[static_cast<size_t>(sy) * tw + sx];
                    std::uint8_t* o = frame.Row(y) + x * 4;
                    const unsigned al = t.a, ia = 255 - al;
                    // Adding 127 before the division rounds to nearest instead of down. For 101
                    // over 100 at alpha 128 the sum is 25628, or 100.5 after division; with 127
                    // added it gives 101. Alpha 0 leaves the old value and alpha 255 replaces it.
                    o[0] = static_cast<std::uint8_t>((t.r * al + o[0] * ia + 127) / 255);
                    o[1] = static_cast<std::uint8_t>((t.g * al + o[1] * ia + 127) / 255);
                    o[2] = static_cast<std::uint8_t>((t.b * al + o[2] * ia + 127) / 255);
                    o[3] = 255;
                }
        }
    }
}

// The floor: the bytes of every covered pixel box copied once.
void MemcpyFloor(const DrawList& list, Frame& frame, const std::vector<std::uint8_t>& source) {
    for (const DrawCommand& c : list.Commands()) {
        // The box limits are inclusive, hence the + 1: columns 10 to 41 are 32 pixels, or 128
        // bytes. The boxes must lie inside the frame, since nothing here clips them.
        const size_t bytes = static_cast<size_t>(c.maxX - c.minX + 1) * 4;
        for (int y = c.minY; y <= c.maxY; ++y)
            std::memcpy(frame.Row(y) + c.minX * 4, source.data() + static_cast<size_t>(y % 64) * W * 4, bytes);
    }
}

// Seconds per iteration, left here by the benchmarks for BM_Ratios to read. 0 means that the
// benchmark has not run. The library may call a benchmark several times while it settles the
// iteration count, and the last call's value stays.
struct Timings {
    double allCores = 0, oneCore = 0, reference = 0, floor = 0;
} g_t;

double SecondsPerIteration(benchmark::State& state, double elapsed) { return elapsed / static_cast<double>(state.iterations()); }

// The argument is the thread count, where 0 stands for all cores. The untimed first draw keeps
// one-time allocations out of the count, which covers the worker threads too because the counter
// is shared by the whole process.
void BM_Frame(benchmark::State& state) {
    Scene& s = TheScene();
    BandWorkers::SetThreadCount(static_cast<int>(state.range(0)));
    Rasterizer::DrawCamera(*s.camera, s.frame);  // warm-up
    double elapsed = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        const auto t0 = std::chrono::steady_clock::now();
        Rasterizer::DrawCamera(*s.camera, s.frame);
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        allocations += g_allocations.load() - before;
        benchmark::DoNotOptimize(s.frame.rgba.data());
    }
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    if (state.range(0) == 1) g_t.oneCore = SecondsPerIteration(state, elapsed);
    else g_t.allCores = SecondsPerIteration(state, elapsed);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["threads"] = BandWorkers::GetThreadCount();
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceRasterizer(benchmark::State& state) {
    Scene& s = TheScene();
    // Done before the loop, so collecting and sorting are not part of the measured time.
    BuildList(s);
    double elapsed = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ReferenceRasterize(s.list, s.frame);
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(s.frame.rgba.data());
    }
    g_t.reference = SecondsPerIteration(state, elapsed);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceRasterizer)->Unit(benchmark::kMillisecond)->UseRealTime();

// The serial part of a frame: every renderer's bounds test and triangles, then the sort.
void BM_CollectAndSort(benchmark::State& state) {
    Scene& s = TheScene();
    for (auto _ : state) {
        // Without this, BuildList would see a filled list and return at once, and nothing would be
        // measured. The last pass leaves the list filled for the benchmarks that follow.
        s.list.Clear();
        BuildList(s);
        benchmark::DoNotOptimize(s.list.Commands().data());
    }
}
BENCHMARK(BM_CollectAndSort)->Unit(benchmark::kMillisecond);

void BM_MemcpyFloor(benchmark::State& state) {
    Scene& s = TheScene();
    BuildList(s);
    // Only 64 rows long; MemcpyFloor wraps the row number to fit, so row 700 reads source row 60.
    const std::vector<std::uint8_t> source(static_cast<size_t>(W) * 64 * 4, 7);
    double elapsed = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        MemcpyFloor(s.list, s.frame, source);
        elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(s.frame.rgba.data());
    }
    g_t.floor = SecondsPerIteration(state, elapsed);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemcpyFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

// Measures nothing itself: the empty loop only satisfies the library, and the counters come from
// g_t. BM_Frame, the reference and the floor must have run earlier in the same process, so this
// stays registered after them.
void BM_Ratios(benchmark::State& state) {
    for (auto _ : state) {
    }
    if (g_t.allCores <= 0 || g_t.oneCore <= 0) return;
    state.counters["fps_all_cores"] = 1.0 / g_t.allCores;
    state.counters["fps_one_core"] = 1.0 / g_t.oneCore;
    // Reference time over rasteriser time, so higher is better: 40 ms against 5 ms gives 8. The
    // floor ratio further down is the other way round, rasteriser over floor, so there lower is
    // better.
    state.counters["x_reference_all_cores"] = g_t.reference / g_t.allCores;
    state.counters["x_reference_one_core"] = g_t.reference / g_t.oneCore;
    state.counters["floor_ratio_one_core"] = g_t.oneCore / g_t.floor;  // 1 would be the floor
    state.counters["draw_commands"] = static_cast<double>(TheScene().list.Commands().size());
}
BENCHMARK(BM_Ratios)->Iterations(1);

void BM_URPSpriteFlips(benchmark::State& state) {
    Scene& s = TheScene();
    std::vector<VIror::URPSpriteRenderer*> renderers;
    for (int i = 0; i < Sprites; ++i) {
        GameObject* go = GameObject::Create("u");
        // Inactive while it is set up, so the renderer already has its sprite when the object is
        // activated.
        go->SetActive(false);
        auto* r = go->AddComponent<VIror::URPSpriteRenderer>();
        r->SetSprite(s.kinds[static_cast<size_t>(i % Kinds)].get());
        go->SetActive(true);
        renderers.push_back(r);
    }
    auto toggle = [&] {
        for (auto* r : renderers) r->SetFlipX(!r->GetFlipX());
        // Part of the toggle, so that the allocations of work run by the scheduler are counted
        // with the flips that precede it.
        VIror::Scheduler::Instance()->Update();
    };
    for (int i = 0; i < 3; ++i) toggle();  // warm-up: copies made, pools filled
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load();
        toggle();
        allocations += g_allocations.load() - before;
    }
    // Read while the renderers still exist, before the loop below destroys them.
    state.counters["shared_meshes"] = VIror::URPSpriteRenderer::RefMeshCount();
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    // Removes the added objects at once, so that another call of this benchmark starts from the
    // shared scene alone and does not pile up 10,000 more.
    for (auto* r : renderers) Object::DestroyImmediate(r->GetGameObject());
}
BENCHMARK(BM_URPSpriteFlips)->Unit(benchmark::kMillisecond);

}  // namespace
