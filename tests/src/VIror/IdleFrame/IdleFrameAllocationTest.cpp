// Frames at steady state allocate nothing: the engine loop with the client's persistent managers
// (scheduler, network, assets) and a scene's worth of behaviours, and the scheduler under churn.
// This executable counts every operator new (common/AllocationCounter.h); only the main thread's
// are checked, since the socket threads keep their own books.
#include <gtest/gtest.h>

#include <any>
#include <array>
#include <memory>
#include <random>
#include <vector>

#include "VIror/Base/Scheduler.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/Network/NetworkManager.h"
#include "common/AllocationCounter.h"
#include "common/EngineFixture.h"
#include "common/MemoryProvider.h"
#include "engine/core/GameObject.h"

using testing_support::AllocationsOnThisThread;

namespace {

struct Counter : VIror::IUpdate {
    long calls = 0;
    void OnUpdate(const std::any&) override { ++calls; }
};
struct Ticker : engine::Behaviour {
    long ticks = 0;
    void Update() override { ++ticks; }
    void LateUpdate() override { ++ticks; }
};
struct Inert : engine::Behaviour {};

class IdleFrame : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        VIror::Scheduler::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
    }
    void TearDown() override {
        VIror::Scheduler::DestoryInstance();
        VIror::AssetManager::DestoryInstance();
        EngineTest::TearDown();
    }
    // operator new calls of the main thread over n frames.
    static long AllocationsOver(int n) {
        const long before = AllocationsOnThisThread();
        Frames(n);
        return AllocationsOnThisThread() - before;
    }
};

}  // namespace

TEST_F(IdleFrame, TheLoopWithThePersistentManagersAllocatesNothing) {
    std::vector<Counter> counters(200);
    for (Counter& c : counters) VIror::Scheduler::Instance()->AddUpdate(&c, false);
    auto network = VIror::NetworkManager::Instance()->CreateNetwork();
    VIror::AssetManager::Instance()->AddAssetProvider(std::make_shared<testing_support::MemoryProvider>(), true);
    engine::Transform* parent = nullptr;
    for (int i = 0; i < 500; ++i) {
        auto* go = engine::GameObject::Create("o", i % 3 ? parent : nullptr);
        if (i % 3 == 0) parent = go->GetTransform();
        go->AddComponent<Ticker>();
        go->AddComponent<Inert>();
        if (i % 50 == 0)  // a capture too large for std::function's own storage
            go->AddComponent<Ticker>()->StartCoroutine([state = std::array<long, 8>{}]() mutable { return ++state[0] > 0; });
    }
    Frames(5);  // warm-up: Start, and the passes settle their lists
    EXPECT_EQ(AllocationsOver(100), 0);
    EXPECT_EQ(counters.front().calls, 105);
}

TEST_F(IdleFrame, SchedulerChurnAllocatesNothingOnceWarm) {
    constexpr int Live = 2000, Churn = Live / 10;
    std::vector<Counter> counters(Live + Churn);
    VIror::Scheduler& s = *VIror::Scheduler::Instance();
    std::vector<int> live(Live), idle(Churn);
    for (int i = 0; i < Live; ++i) {
        live[i] = i;
        s.AddUpdate(&counters[i], false);
    }
    for (int i = 0; i < Churn; ++i) idle[i] = Live + i;
    std::mt19937 rng(7);
    // Each frame a tenth of the live entries leaves and the idle ones join; the calls each got must
    // match the frames it was live in.
    std::vector<long> expected(counters.size(), 0);
    auto frame = [&] {
        std::shuffle(live.begin(), live.end(), rng);
        for (int k = 0; k < Churn; ++k) {
            s.RemoveUpdate(&counters[live[Live - 1 - k]]);
            s.AddUpdate(&counters[idle[k]], false);
            std::swap(live[Live - 1 - k], idle[k]);
        }
        Frames(1);
        for (int i : live) ++expected[i];
    };
    for (int i = 0; i < 20; ++i) frame();  // warm-up: the index and the pool reach their size
    const long before = AllocationsOnThisThread();
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_EQ(AllocationsOnThisThread() - before, 0);
    for (size_t i = 0; i < counters.size(); ++i) ASSERT_EQ(counters[i].calls, expected[i]) << "entry " << i;
}
