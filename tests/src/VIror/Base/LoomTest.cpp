/*
 * Covers the hand-over of work between threads: RunAsync sends an action to a pool, and
 * QueueOnMainThread brings one back to run when Frames steps the engine. The queues, the thread
 * limit and the worker count are process-wide, so the fixture settles them after each test.
 */
#include "VIror/Base/Loom.h"

#include <gmock/gmock.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

class Loom : public testing_support::EngineTest {
protected:
    // The order matters. Workers finish first because they may still queue actions; the time scale
    // returns to 1 because delayed actions never come due at 0; the queue is then run while the
    // engine still exists. The bound of 1000 frames keeps a stuck action from hanging the run.
    void TearDown() override {
        WaitForWorkers();
        VIror::Loom::maxThreads = 8;
        engine::Time::SetTimeScale(1);
        // The queues are process-wide: run what a test left so it cannot reach the next test.
        for (int i = 0; i < 1000 && VIror::Loom::QueuedCount() > 0; ++i) Frames(1);
        EngineTest::TearDown();
    }
    // Blocks until every pool action finished (a condition, not a timed wait).
    static void WaitForWorkers() {
        while (VIror::Loom::numThreads.load() > 0) std::this_thread::yield();
    }
    std::vector<std::string> calls;
    // The action holds a pointer to the fixture, so it must run before the fixture is destroyed.
    VIror::Loom::Action Record(std::string tag) {
        return [this, tag](const std::any&) { calls.push_back(tag); };
    }
};

TEST_F(Loom, InitializeMakesOnePersistentComponent) {
    VIror::Loom* current = VIror::Loom::Current();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetGameObject()->GetName(), "Loom");
    EXPECT_EQ(current->GetGameObject()->GetScene(), engine::Scene::GetPersistent());
    VIror::Loom::Initialize();
    EXPECT_EQ(VIror::Loom::Current(), current);
}

TEST_F(Loom, UndelayedActionsRunInTheNextStepWithTheirParam) {
    int seen = 0;
    VIror::Loom::QueueOnMainThread([&](const std::any& p) { seen = std::any_cast<int>(p); }, 7);
    // Queuing from the main thread does not run the action on the spot.
    EXPECT_EQ(seen, 0);
    Frames(1);
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(VIror::Loom::QueuedCount(), 0);
}

TEST_F(Loom, DelayedActionsWaitForScaledTime) {
    Frames(1);
    const float queuedAt = engine::Time::GetTime();
    VIror::Loom::QueueOnMainThread(Record("late"), {}, 2.0f);
    float ranAt = -1;
    // The frame limit ends the loop if the action never runs; ranAt then stays -1 and the next
    // check fails.
    while (calls.empty() && engine::Time::GetFrameCount() < 1000) {
        Frames(1);
        if (!calls.empty()) ranAt = engine::Time::GetTime();
    }
    EXPECT_GE(ranAt, queuedAt + 2.0f);
    // The action may be late by one step at most; 1e-4 allows for float rounding.
    EXPECT_LT(ranAt, queuedAt + 2.0f + engine::Time::GetDeltaTime() + 1e-4f);

    engine::Time::SetTimeScale(0);
    VIror::Loom::QueueOnMainThread(Record("held"), {}, 0.5f);
    Frames(120);
    EXPECT_THAT(calls, testing::ElementsAre("late"));  // game time stands still
    engine::Time::SetTimeScale(1);
    // Forty frames have to cover the 0.5 s delay, which takes a step of at least 0.0125 s.
    Frames(40);
    EXPECT_THAT(calls, testing::ElementsAre("late", "held"));
}

TEST_F(Loom, AThrowingActionIsLoggedAndTheRestOfTheFrameStillRuns) {
    VIror::Loom::Current();
    Frames(1);
    VIror::Loom::QueueOnMainThread(Record("first"), {});
    VIror::Loom::QueueOnMainThread([](const std::any&) { throw std::runtime_error("action failed"); }, {});
    VIror::Loom::QueueOnMainThread(Record("second"), {});
    // The delay is meant to be shorter than one step, so it falls due in the same frame, after the
    // undelayed actions.
    VIror::Loom::QueueOnMainThread(Record("delayed"), {}, 0.001f);
    engine::LogCapture capture;
    Frames(1);
    EXPECT_THAT(calls, testing::ElementsAre("first", "second", "delayed"));
    EXPECT_TRUE(capture.Contains("action failed"));
}

TEST_F(Loom, ActionsQueuedFromAPoolThreadRunOnTheMainThreadInOrder) {
    std::vector<bool> onMain;
    std::vector<int> order;
    VIror::Loom::RunAsync([&] {
        for (int i = 0; i < 100; ++i)
            VIror::Loom::QueueOnMainThread(
                [&, i](const std::any&) {
                    // No lock is needed: these actions run in Frames, after the workers have
                    // finished.
                    order.push_back(i);
                    onMain.push_back(engine::Debug::IsMainThread());
                },
                {});
        // The slot must be freed even when the action throws, or WaitForWorkers would spin
        // forever.
        throw std::runtime_error("swallowed");
    });
    WaitForWorkers();
    Frames(1);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    EXPECT_THAT(onMain, testing::Each(true));
}

TEST_F(Loom, RunAsyncWaitsForAFreeSlotAndMaxThreadsBelowOneCountsAsOne) {
    VIror::Loom::maxThreads = 0;
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::mutex m;
    std::vector<std::string> order;
    auto note = [&](const char* s) {
        std::lock_guard lock(m);
        order.push_back(s);
    };
    VIror::Loom::RunAsync([&, open] {
        open.wait();
        note("first done");
    });
    // The closed gate holds the first action in the only slot, so the count is exactly 1.
    EXPECT_EQ(VIror::Loom::numThreads.load(), 1);
    // RunAsync blocks its caller while the pool is full. Called from the main thread it would
    // never return, since the gate is opened further down.
    std::thread second([&] {
        VIror::Loom::RunAsync([&] { note("second ran"); });
        note("second queued");
    });
    gate.set_value();
    second.join();
    WaitForWorkers();
    // "second ran" and "second queued" may come in either order, so only the first entry is
    // compared.
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0], "first done");  // the second could not start before a slot was free
}
