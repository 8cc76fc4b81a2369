// Actor movement and the NPC weight policy against plain loops doing the same work:
// - one frame of 1,000 actors walking a 320 x 320 home city (890 alone, 10 leaders each dragging
//   a chain of 10 followers): the movement step alone against a plain walker over the very same
//   point lists, writing positions into transforms as well; arrivals pick a new target (a search)
//   outside the timed step, and their share of the whole frame is printed beside it; the
//   allocations of whole frames after a warm-up are counted;
// - the NPC seeker's weight per cell, and searches through it, against a plain int table in the
//   same finder; and the same searches right after an edit of every map cell.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/SceneContext.h"
#include "XGame/Actor/ActorMoveComp.h"
#include "XGame/Actor/NpcMoveWeightASeekerWarpper.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellComputer.h"
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "common/AllocationCounter.h"
#include "common/HomeSceneData.h"
#include "common/MemoryProvider.h"
#include "common/TimeSeconds.h"
#include "engine/assets/TextAsset.h"
#include "engine/compute/ComputeShader.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tilemap/Grid.h"

namespace {

constexpr int Side = 320;
constexpr int Actors = 1000;
constexpr int Chains = 10;
constexpr int ChainLength = 10;
constexpr float Speed = 3;
constexpr float Spacing = 0.5f;

struct Home {
    std::unique_ptr<engine::TextAsset> asset;
    std::shared_ptr<testing_support::MemoryProvider> shaders;
    VIror::MainScene* scene = nullptr;
};

Home MakeHome() {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    engine::Time::UseFixedStep(1.0f / 60.0f);
    Home h;
    // The map cells' compute shader, which the home scene loads as it wakes.
    VIror::AssetManager::DestoryInstance();
    h.shaders = std::make_shared<testing_support::MemoryProvider>();
    h.shaders->Add(VIror::MapCellComputer::ShaderPath,
                   std::make_unique<engine::ComputeShader>(VIror::MapCellKernels::KernelSetName));
    VIror::AssetManager::Instance()->AddAssetProvider(h.shaders, true);
    auto data = testing_support::HomeSceneData::Empty(0, 0, Side, Side);
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            if (x % 9 == 0) data.road[data.Index(x, y)] = 1;
    h.asset = std::make_unique<engine::TextAsset>("Assets/Scenes/Bench.bytes", data.Bytes());
    auto* root = engine::GameObject::Create("Home");
    root->SetActive(false);
    auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
    h.scene = root->AddComponent<VIror::MainScene>();
    h.scene->SetGridField(grid);
    h.scene->SetSceneData(h.asset.get());
    root->SetActive(true);
    VIror::SceneContext::CurrentTilemapSceneRaw = h.scene;
    // Every map cell gets a movable tile: speed ratio 0.5 to 1.5, move weight 0 to 4.
    std::vector<std::shared_ptr<VIror::MainSceneMgr::TileRes>> tiles;
    for (int k = 0; k < 5; ++k) {
        tiles.push_back(std::make_shared<VIror::MainSceneMgr::TileRes>());
        tiles.back()->fConfig = {0, 0.5f + 0.25f * static_cast<float>(k), static_cast<float>(k)};
    }
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x)
            h.scene->GetMCMgr()->GetMapCell(x, y)->MovableTileRes = tiles[static_cast<size_t>((x * 7 + y * 3) % 5)];
    VIror::MapCellEdits::NoteAll();
    return h;
}

// A cell near `from`, inside the block.
engine::Vector3Int Near(std::mt19937& rng, engine::Vector3Int from) {
    std::uniform_int_distribution<int> step(-20, 20);
    auto clampCell = [](int v) { return v < 0 ? 0 : (v >= Side ? Side - 1 : v); };
    return {clampCell(from.x + step(rng)), clampCell(from.y + step(rng)), 0};
}

// The plain walker: distance along a shared point list, the segment holding it, the position.
struct PlainWalker {
    const std::vector<engine::Vector3>* points = nullptr;
    float distance = 0;
    size_t segment = 0;
    float segmentStart = 0;
    float angle = 0;
    engine::Transform* sink = nullptr;

    void Place(float d) {
        const auto& p = *points;
        if (p.size() < 2) return;
        if (d < segmentStart) segment = 0, segmentStart = 0;
        float len = engine::Vector3::Distance(p[segment], p[segment + 1]);
        while (segment + 2 < p.size() && d > segmentStart + len) {
            segmentStart += len;
            ++segment;
            len = engine::Vector3::Distance(p[segment], p[segment + 1]);
        }
        const float t = len > 0 ? std::min(1.0f, std::max(0.0f, (d - segmentStart) / len)) : 0.0f;
        const engine::Vector3 a = p[segment], b = p[segment + 1];
        sink->SetLocalPosition(a + (b - a) * t);
        angle = std::fmod(std::atan2(b.y - a.y, b.x - a.x) * 57.29578f + 360.0f, 360.0f);
    }
};

void BM_ActorMoveFrame(benchmark::State& state) {
    Home home = MakeHome();
    VIror::MainScene* scene = home.scene;
    auto seeker = std::make_shared<VIror::NormalASeekerWarpper>(scene);
    std::mt19937 rng(7);
    std::vector<VIror::ActorMoveComp*> actors;
    std::vector<VIror::ActorMoveComp*> walkers;  // those that choose targets: leaders and solo actors
    std::vector<PlainWalker> plain(Actors);
    std::vector<int> plainLeader(Actors, -1), plainRank(Actors, 0);
    for (int i = 0; i < Actors; ++i) {
        auto* go = engine::GameObject::Create("actor", scene->GetGrid()->GetTransform());
        go->GetTransform()->SetLocalPosition(scene->CellToLocalCenter({(i * 37) % Side, (i * 91) % Side, 0}));
        auto* m = go->AddComponent<VIror::ActorMoveComp>();
        m->SetCurrentScene(scene);
        m->SetSeekerWarpper(seeker);
        m->SetSpeed(Speed);
        m->SetFollowerDistance(Spacing);
        actors.push_back(m);
        plain[i].sink = engine::GameObject::Create("plain", scene->GetGrid()->GetTransform())->GetTransform();
    }
    int next = 0;
    for (int c = 0; c < Chains; ++c) {
        VIror::ActorMoveComp* lead = actors[next];
        const int leadIndex = next++;
        walkers.push_back(lead);
        for (int k = 0; k < ChainLength; ++k) {
            actors[next]->GetTransform()->SetLocalPosition(lead->GetTransform()->GetLocalPosition());
            lead->AddFollower(actors[next]);
            plainLeader[next] = leadIndex;
            plainRank[next] = k + 1;
            ++next;
        }
    }
    std::vector<int> walkerIndex;
    for (int c = 0; c < Chains; ++c) walkerIndex.push_back(c * (ChainLength + 1));
    for (; next < Actors; ++next) {
        walkers.push_back(actors[next]);
        walkerIndex.push_back(next);
    }
    // A target for everyone who stands; the plain walker restarts on the new points.
    auto retarget = [&] {
        for (size_t w = 0; w < walkers.size(); ++w) {
            VIror::ActorMoveComp* m = walkers[w];
            if (m->IsMoving()) continue;
            const engine::Vector3Int here = scene->LocalToCell(m->GetTransform()->GetLocalPosition());
            m->MoveTo(scene->CellToLocalCenter(Near(rng, here)), false);
            PlainWalker& p = plain[walkerIndex[w]];
            p.points = m->GetPathSegList().IsValid() ? m->GetPathSegList().GetPathList().get() : nullptr;
            p.distance = 0;
            p.segment = 0;
            p.segmentStart = 0;
        }
    };
    const std::any none;
    auto oursStep = [&] {
        engine::Time::Advance();
        for (VIror::ActorMoveComp* m : actors) m->OnUpdate(none);
    };
    const float dt = 1.0f / 60.0f;
    auto plainStep = [&] {
        for (int i = 0; i < Actors; ++i) {
            PlainWalker& p = plain[i];
            if (plainLeader[i] >= 0) {
                const PlainWalker& lead = plain[plainLeader[i]];
                if (!lead.points) continue;
                p.points = lead.points;
                const float d = lead.distance - static_cast<float>(plainRank[i]) * Spacing;
                if (d >= 0) p.Place(d);
                continue;
            }
            if (!p.points) continue;
            p.distance += Speed * dt;
            p.Place(p.distance);
        }
    };
    // Warm-up: every list has met its longest path of the first rounds.
    for (int f = 0; f < 600; ++f) {
        retarget();
        oursStep();
    }
    double ours = 0, base = 0, searches = 0;
    double allocations = 0, searchAllocations = 0, frames = 0;
    for (auto _ : state) {
        const long a0 = testing_support::AllocationsOnThisThread();
        searches += testing_support::TimeSeconds(retarget);
        const long a1 = testing_support::AllocationsOnThisThread();
        ours += testing_support::TimeSeconds(oursStep);
        allocations += static_cast<double>(testing_support::AllocationsOnThisThread() - a1);
        searchAllocations += static_cast<double>(a1 - a0);
        base += testing_support::TimeSeconds(plainStep);
        ++frames;
    }
    state.counters["movement_us_per_frame"] = ours * 1e6 / frames;
    state.counters["plain_us_per_frame"] = base * 1e6 / frames;
    state.counters["ratio"] = ours / base;
    state.counters["search_share"] = searches / (searches + ours);
    state.counters["allocs_per_frame"] = allocations / frames;
    state.counters["search_allocs_per_frame"] = searchAllocations / frames;
    engine::Engine::Shutdown();
    VIror::AssetManager::DestoryInstance();
}
BENCHMARK(BM_ActorMoveFrame)->Unit(benchmark::kMicrosecond);

// A weight policy that reads a plain int table: the baseline of a weight asked through the
// policies' virtual slot, the way a seeker asks its policy.
class TableWeights final : public VIror::ASeekerWarpper {
public:
    TableWeights(VIror::TilemapScene* scene, const std::vector<int>& table) : ASeekerWarpper(scene), _table(table) {}
    int CheckWeight(const VIror::ByteArray&, int index) override { return _table[static_cast<size_t>(index)]; }

private:
    const std::vector<int>& _table;
};

// The NPC policy's weight per cell, and 100 searches through it, against a plain int table. Cells
// are asked for through the policies' virtual slot and inline, in two orders: the cells the finder asks for in those searches, in its order (what
// the weight is for), and every cell of the grid in index order (a sweep, which the table side
// turns into a vectorised sum).
void BM_NpcWeightAgainstTable(benchmark::State& state) {
    Home home = MakeHome();
    VIror::MainScene* scene = home.scene;
    VIror::NpcMoveWeightASeekerWarpper npc(scene);
    npc.SetWeightList(std::make_shared<std::vector<engine::Vector3>>(
        std::vector<engine::Vector3>{{-1000, 0.2f, 5}, {0.2f, 0.6f, 2}, {0.6f, 1000, 0}}));
    const VIror::ByteArray& layer = scene->GetSceneBlock()->GetBlockData();
    const int cells = Side * Side;
    std::vector<int> table(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i) table[static_cast<size_t>(i)] = npc.CheckWeight(layer, i);
    VIror::ASeeker plainSeeker(scene->GetAstartFinderShared(), {0, 0, 0});
    plainSeeker.SetWeight(true, [&table](const VIror::ByteArray&, int index) { return table[static_cast<size_t>(index)]; });
    std::mt19937 rng(11);
    std::vector<std::pair<engine::Vector3Int, engine::Vector3Int>> trips;
    for (int i = 0; i < 100; ++i) {
        const engine::Vector3Int a{static_cast<int>(rng() % Side), static_cast<int>(rng() % Side), 0};
        trips.emplace_back(a, Near(rng, a));
    }
    std::vector<engine::Vector3Int> path;
    double oursCells = 0, plainCells = 0, oursAsked = 0, plainAsked = 0, oursSearch = 0, plainSearch = 0;
    double oursVirtual = 0, plainVirtual = 0;
    int64_t sinkOurs = 0, sinkPlain = 0;
    long oursSteps = 0, plainSteps = 0;
    // The 100 trips through one seeker; answers the cells of all paths.
    auto searchAll = [&](VIror::ASeeker& seeker) {
        long steps = 0;
        for (auto& [a, b] : trips) {
            path.clear();
            seeker.FindPath(a, b, path);
            steps += static_cast<long>(path.size());
        }
        return steps;
    };
    // The cells the finder asks for in the 100 searches, in its order.
    std::vector<int> asked;
    VIror::ASeeker recorder(scene->GetAstartFinderShared(), {0, 0, 0});
    recorder.SetWeight(true, [&](const VIror::ByteArray&, int index) {
        asked.push_back(index);
        return table[static_cast<size_t>(index)];
    });
    searchAll(recorder);
    // The two policies behind their base class, as a seeker holds them.
    TableWeights tableWeights(scene, table);
    VIror::ASeekerWarpper* oursPolicy = &npc;
    VIror::ASeekerWarpper* plainPolicy = &tableWeights;
    benchmark::DoNotOptimize(oursPolicy);
    benchmark::DoNotOptimize(plainPolicy);
    for (auto _ : state) {
        oursVirtual += testing_support::TimeSeconds([&] {
            for (const int i : asked) sinkOurs += oursPolicy->CheckWeight(layer, i);
        });
        plainVirtual += testing_support::TimeSeconds([&] {
            for (const int i : asked) sinkPlain += plainPolicy->CheckWeight(layer, i);
        });
        oursAsked += testing_support::TimeSeconds([&] {
            for (const int i : asked) sinkOurs += npc.CheckWeight(layer, i);
        });
        plainAsked += testing_support::TimeSeconds([&] {
            for (const int i : asked) sinkPlain += table[static_cast<size_t>(i)];
        });
        oursCells += testing_support::TimeSeconds([&] {
            for (int i = 0; i < cells; ++i) sinkOurs += npc.CheckWeight(layer, i);
        });
        plainCells += testing_support::TimeSeconds([&] {
            for (int i = 0; i < cells; ++i) sinkPlain += table[static_cast<size_t>(i)];
        });
        oursSearch += testing_support::TimeSeconds([&] { oursSteps += searchAll(*npc.GetSeeker()); });
        plainSearch += testing_support::TimeSeconds([&] { plainSteps += searchAll(plainSeeker); });
    }
    // The searches right after an edit of every cell (a copy-back of warmth): each cell a search
    // reaches is taken from its map cell again.
    double afterEdit = 0, afterEditPlain = 0;
    long afterSteps = 0;
    for (int round = 0; round < 5; ++round) {
        VIror::MapCellEdits::NoteAll();
        afterEdit += testing_support::TimeSeconds([&] { afterSteps += searchAll(*npc.GetSeeker()); });
        afterEditPlain += testing_support::TimeSeconds([&] { afterSteps -= searchAll(plainSeeker); });
    }
    benchmark::DoNotOptimize(sinkOurs);
    benchmark::DoNotOptimize(sinkPlain);
    if (sinkOurs != sinkPlain || oursSteps != plainSteps || afterSteps != 0) state.SkipWithError("the two sides disagree");
    const double rounds = static_cast<double>(state.iterations());
    const double askedReads = rounds * static_cast<double>(asked.size()), sweptReads = rounds * cells;
    state.counters["asked_cells"] = static_cast<double>(asked.size());
    state.counters["weight_ns_per_cell"] = oursAsked * 1e9 / askedReads;
    state.counters["table_ns_per_cell"] = plainAsked * 1e9 / askedReads;
    state.counters["search_order_ratio"] = oursAsked / plainAsked;
    state.counters["virtual_ns_per_cell"] = oursVirtual * 1e9 / askedReads;
    state.counters["virtual_table_ns_per_cell"] = plainVirtual * 1e9 / askedReads;
    state.counters["virtual_ratio"] = oursVirtual / plainVirtual;
    state.counters["sweep_ns_per_cell"] = oursCells * 1e9 / sweptReads;
    state.counters["sweep_table_ns_per_cell"] = plainCells * 1e9 / sweptReads;
    state.counters["sweep_ratio"] = oursCells / plainCells;
    state.counters["search_ratio"] = oursSearch / plainSearch;
    state.counters["search_after_edit_ratio"] = afterEdit / afterEditPlain;
    engine::Engine::Shutdown();
    VIror::AssetManager::DestoryInstance();
}
BENCHMARK(BM_NpcWeightAgainstTable)->Unit(benchmark::kMillisecond);

}  // namespace
