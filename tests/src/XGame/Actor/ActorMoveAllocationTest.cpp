// Walking actors allocate nothing at steady state: chains of followers, position notices with a
// listener, and the move line drawn, over whole engine frames.
#include <gtest/gtest.h>

#include "VIror/Base/Scheduler.h"
#include "VIror/Core/Event/EventManager.h"
#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"
#include "XGame/Actor/ActorMoveComp.h"
#include "common/AllocationCounter.h"
#include "common/FilledBlock.h"
#include "common/SceneFixture.h"

namespace {

class ActorMoveAllocation : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // Each test starts with a new scheduler, so tasks left by an earlier one can't run, or
        // allocate, in the measured frames.
        VIror::Scheduler::DestoryInstance();
    }
    void TearDown() override {
        SceneTest::TearDown();
        // The scheduler goes last, after the scene's own teardown has finished with it.
        VIror::Scheduler::DestoryInstance();
    }
};

TEST_F(ActorMoveAllocation, AWalkingFrameAllocatesNothing) {
    const std::string data = testing_support::FilledBlock(0, 0, 40, 40);
    VIror::TilemapScene* scene = MakeScene("Town", true, &data);
    auto seeker = std::make_shared<VIror::ASeekerWarpper>(scene);
    int notices = 0;
    // One callback serves all 80 actors and just increments a counter, so the listener adds no
    // allocation of its own.
    const VIror::EventCallback1 onMove([&](VIror::EventContext*) { ++notices; });
    std::vector<VIror::ActorMoveComp*> leaders;
    for (int i = 0; i < 20; ++i) {
        auto make = [&](int row) {
            auto* go = engine::GameObject::Create("actor", scene->GetGrid()->GetTransform());
            go->GetTransform()->SetLocalPosition(scene->CellToLocalCenter({1, row, 0}));
            auto* m = go->AddComponent<VIror::ActorMoveComp>();
            m->SetCurrentScene(scene);
            m->SetSeekerWarpper(seeker);
            m->GetEventManager()->AddEventListener(VIror::ActorMoveComp::MovePositionChange, onMove);
            return m;
        };
        VIror::ActorMoveComp* lead = make(i + 1);
        for (int k = 0; k < 3; ++k) lead->AddFollower(make(i + 1));
        lead->SetShowMovePath(i == 0);
        // Routes are long on purpose: even the last leader, from (1, 20) to (38, 19), has 37
        // columns to cross.
        ASSERT_TRUE(lead->MoveToByCell({38, 38 - i, 0}, false));
        leaders.push_back(lead);
    }
    Frames(30);  // warm-up: the line's buffer, the pools of the event contexts
    // Only the frames may run between the two readings, since setup work there would be counted as
    // well.
    const long before = testing_support::AllocationsOnThisThread();
    Frames(120);
    EXPECT_EQ(testing_support::AllocationsOnThisThread() - before, 0);
    EXPECT_GT(notices, 0);
    // Leaders still walking after 150 frames prove that the measured window held real movement;
    // actors that had arrived would make a count of zero meaningless.
    for (auto* lead : leaders) EXPECT_TRUE(lead->IsMoving());
}

}  // namespace
