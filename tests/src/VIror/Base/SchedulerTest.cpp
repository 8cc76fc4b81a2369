/*
 * Tests a singleton that calls registered IUpdate objects in order of registration. Update walks
 * the entries, marks the removed and the once ones, and sweeps the marked ones at the end, so most
 * cases concern changes made during the walk. Pass runs one walk by hand, while Frames goes
 * through the engine loop. Probes write their calls to the shared g_calls list.
 */
#include "VIror/Base/Scheduler.h"

#include <gmock/gmock.h>

#include <functional>
#include <string>
#include <vector>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/core/Scene.h"

namespace {

std::vector<std::string> g_calls;

// Records each call as "name" or "name=param"; runs an optional hook inside the call.
struct Probe : VIror::IUpdate {
    std::string name;
    // May be empty; setting it to nullptr turns the probe back into a plain recorder.
    std::function<void()> during;
    explicit Probe(std::string n) : name(std::move(n)) {}
    void OnUpdate(const std::any& param) override {
        // A parameter that is not an int makes any_cast throw; an empty one records the bare name.
        g_calls.push_back(param.has_value() ? name + "=" + std::to_string(std::any_cast<int>(param)) : name);
        // Runs after the call is recorded, so a probe whose hook throws still appears in g_calls.
        if (during) during();
    }
};

}  // namespace

class Scheduler : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
        // Entries left in an instance made elsewhere would add to the counts and calls checked
        // here.
        VIror::Scheduler::DestoryInstance();
    }
    void TearDown() override {
        VIror::Scheduler::DestoryInstance();
        EngineTest::TearDown();
    }
    static VIror::Scheduler& S() { return *VIror::Scheduler::Instance(); }
    // Returns the calls of this one walk only, as the list is cleared first.
    std::vector<std::string> Pass() {
        g_calls.clear();
        S().Update();
        return g_calls;
    }
};

TEST_F(Scheduler, RunsEachFrameFromItsPersistentObject) {
    Probe a("a");
    S().AddUpdate(&a, false);
    engine::GameObject* go = engine::GameObject::Find("Scheduler");
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->GetScene(), engine::Scene::GetPersistent());
    Frames(3);
    EXPECT_EQ(g_calls.size(), 3u);
}

TEST_F(Scheduler, ASecondRegistrationKeepsTheFirstParamAndOnceFlag) {
    Probe a("a");
    S().AddUpdate(&a, 1, false);
    S().AddUpdate(&a, 2, true);
    EXPECT_EQ(S().Count(), 1);
    EXPECT_THAT(Pass(), testing::ElementsAre("a=1"));
    EXPECT_THAT(Pass(), testing::ElementsAre("a=1"));  // still not once
    S().RemoveUpdate(&a);
    S().AddUpdate(&a, 3, false);  // revived before the sweep: old param
    EXPECT_THAT(Pass(), testing::ElementsAre("a=1"));
}

TEST_F(Scheduler, OnceEntriesAreCalledExactlyOnceEvenWhenTheyReRegisterThemselves) {
    Probe once("once"), again("again");
    // The entry is still registered during its own call, so adding it again must not earn it a
    // second one.
    again.during = [&] { S().AddUpdate(&again, true); };
    S().AddUpdate(&once, true);
    S().AddUpdate(&again, true);
    EXPECT_THAT(Pass(), testing::ElementsAre("once", "again"));
    EXPECT_TRUE(Pass().empty());
    EXPECT_EQ(S().Count(), 0);
}

TEST_F(Scheduler, ChangesDuringAPassApplyInOrderOfTheWalk) {
    Probe a("a"), b("b"), c("c"), late("late");
    a.during = [&] {
        // b comes after a in the walk, so the removal takes effect in this same pass.
        S().RemoveUpdate(&b);
        S().AddUpdate(&late, false);
    };
    S().AddUpdate(&a, false);
    S().AddUpdate(&b, false);
    S().AddUpdate(&c, false);
    EXPECT_THAT(Pass(), testing::ElementsAre("a", "c"));  // b removed before its turn; late waits
    EXPECT_THAT(Pass(), testing::ElementsAre("a", "c", "late"));
    EXPECT_EQ(S().Count(), 3);
}

TEST_F(Scheduler, AnEntryRevivedAfterItWasMarkedInTheSamePassStays) {
    Probe gone("gone"), once("once"), reviver("reviver");
    // By the time the reviver runs, the walk has passed both entries: gone was marked as removed
    // and once as used up. Adding them again has to clear those marks before the sweep.
    reviver.during = [&] {
        S().AddUpdate(&gone, false);
        S().AddUpdate(&once, true);
    };
    S().AddUpdate(&gone, false);
    S().AddUpdate(&once, true);
    S().AddUpdate(&reviver, false);
    S().RemoveUpdate(&gone);
    EXPECT_THAT(Pass(), testing::ElementsAre("once", "reviver"));  // gone and once marked, then revived
    // Without the hook nothing revives once again; it has kept its flag, so it gets one more call
    // and is then swept.
    reviver.during = nullptr;
    EXPECT_THAT(Pass(), testing::ElementsAre("gone", "once", "reviver"));
    EXPECT_THAT(Pass(), testing::ElementsAre("gone", "reviver"));
}

TEST_F(Scheduler, AThrowingEntryEndsThePassButTheSweepStillRuns) {
    Probe removed("removed"), once("once"), thrower("thrower"), after("after");
    thrower.during = [] { throw std::runtime_error("update failed"); };
    S().AddUpdate(&removed, false);
    S().AddUpdate(&once, true);
    S().AddUpdate(&thrower, false);
    S().AddUpdate(&after, false);
    S().RemoveUpdate(&removed);
    g_calls.clear();
    // Update is called directly because Pass could not return its list past the exception.
    EXPECT_THROW(S().Update(), std::runtime_error);
    EXPECT_THAT(g_calls, testing::ElementsAre("once", "thrower"));
    // Of four entries, thrower and after remain, although after never had its turn.
    EXPECT_EQ(S().Count(), 2);  // removed and once swept at once
    thrower.during = nullptr;
    EXPECT_THAT(Pass(), testing::ElementsAre("thrower", "after"));
}

TEST_F(Scheduler, AThrowingEntryIsLoggedByTheFrameLoopAndTheFrameGoesOn) {
    Probe thrower("thrower");
    thrower.during = [] { throw std::runtime_error("update failed"); };
    // Registered as once, so the second frame must not call it again even though its only call
    // threw.
    S().AddUpdate(&thrower, true);
    engine::LogCapture capture;
    Frames(2);
    EXPECT_THAT(g_calls, testing::ElementsAre("thrower"));  // a once entry had its one call
    EXPECT_TRUE(capture.Contains("update failed"));
}

TEST_F(Scheduler, ADestroyedCallbackTakesItselfOut) {
    auto doomed = std::make_unique<Probe>("doomed");
    Probe killer("killer"), after("after");
    // Frees the probe in the middle of the walk, before its turn; the walk must not touch that
    // pointer afterwards.
    killer.during = [&] { doomed.reset(); };
    S().AddUpdate(&killer, true);
    S().AddUpdate(doomed.get(), false);
    S().AddUpdate(&after, false);
    EXPECT_THAT(Pass(), testing::ElementsAre("killer", "after"));
    // killer was a once entry and doomed is gone, which leaves after.
    EXPECT_EQ(S().Count(), 1);
}

TEST_F(Scheduler, CoroutinesResumeOncePerFrame) {
    int steps = 0;
    S().StartCoroutine([&] { return ++steps < 4; });
    // The first step runs inside StartCoroutine. Three frames then bring steps to 4, where the
    // false result ends it, and the last two frames change nothing.
    EXPECT_EQ(steps, 1);
    Frames(5);
    EXPECT_EQ(steps, 4);
}
