/*
 * Checks how a camera shake moves an object's local pose, when it ends, and that the pose comes
 * back afterwards. The fixture advances time by 0.01 s a frame and provides a disabled shake
 * component. A test sets the component's fields, enables it and steps frames, then reads the
 * transform and the counters. The pose (1, 2, -10) from SetUp is the rest pose the tests compare
 * against.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "VIror/Scene/CameraShakeAction.h"
#include "common/EngineFixture.h"
#include "common/ExpectNear.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

using engine::Vector3;
using testing_support::ExpectNear;

// The fixture shares its name with the class under test, so that class needs its VIror:: prefix in
// here.
class CameraShakeAction : public testing_support::EngineTest {
protected:
    engine::GameObject* go = nullptr;
    VIror::CameraShakeAction* shake = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        engine::Time::UseFixedStep(0.01f);
        go = engine::GameObject::Create("cam");
        go->GetTransform()->SetLocalPosition({1, 2, -10});
        // The object is inactive while the component is added and disabled, so no shake starts
        // before a test has set its fields.
        go->SetActive(false);
        shake = go->AddComponent<VIror::CameraShakeAction>();
        shake->SetEnabled(false);
        go->SetActive(true);
    }
    // Frames until the component disables itself (at most limit).
    int RunToEnd(int limit = 10000) {
        int n = 0;
        while (shake->IsEnabled() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

TEST_F(CameraShakeAction, LastsCycleCountCyclesAndRestoresThePose) {
    shake->cycleTime = 0.1f;
    shake->StartShake({0.5f, 0, 0}, {}, 4, false);
    shake->SetEnabled(true);
    float maxOffset = 0;
    int frames = 0;
    while (shake->IsEnabled() && frames < 1000) {
        Frames(1);
        ++frames;
        maxOffset = std::max(maxOffset, std::fabs(go->GetTransform()->GetLocalPosition().x - 1));
    }
    EXPECT_NEAR(frames, 41, 1);  // 0.4 s of cycles, then the disabling frame
    EXPECT_LE(maxOffset, 0.5f + 1e-4f);
    // A shake that hardly moved would pass the upper limit, so the swing must also come near its
    // amplitude.
    EXPECT_GT(maxOffset, 0.45f);
    ExpectNear(go->GetTransform()->GetLocalPosition(), {1, 2, -10});
}

TEST_F(CameraShakeAction, AmplitudeShrinksPerCycleUnlessFixed) {
    for (bool fixed : {false, true}) {
        shake->cycleTime = 0.1f;
        shake->StartShake({1, 0, 0}, {}, 4, fixed);
        shake->SetEnabled(true);
        // At 0.12 s the shake is in cycle two of four, where a shrinking amplitude is 3/4 of the
        // first.
        Frames(12);  // into the second cycle
        EXPECT_NEAR(shake->curPositonShake.x, fixed ? 1.0f : 0.75f, 1e-5f);
        // The component must have disabled itself before the next round, or SetEnabled(true) would
        // change nothing.
        RunToEnd();
    }
}

TEST_F(CameraShakeAction, OneWaySwingStaysOnOneSide) {
    shake->bothDir = false;
    shake->StartShake({0, 1, 0}, {0, 0, 10}, 3, true);
    shake->SetEnabled(true);
    for (int i = 0; i < 40 && shake->IsEnabled(); ++i) {
        Frames(1);
        EXPECT_GE(go->GetTransform()->GetLocalPosition().y, 2.0f - 1e-4f);
    }
    RunToEnd();
    ExpectNear(go->GetTransform()->GetLocalEulerAngles(), {0, 0, 0});
}

TEST_F(CameraShakeAction, StartShakeKeepsCountForZeroAndRestartRounds) {
    shake->StartShake({1, 0, 0}, {}, 0, false);
    EXPECT_EQ(shake->cycleCount, 12);
    shake->StartShake({1, 0, 0}, {}, -3, false);
    EXPECT_EQ(shake->cycleCount, 12);
    shake->Restart();  // disabled: enables
    EXPECT_TRUE(shake->IsEnabled());
    Frames(3);
    shake->fCycleCount = 2.5f;
    shake->Restart();
    EXPECT_EQ(shake->cycleCount, 2);  // halves go to the even neighbour
    EXPECT_EQ(shake->curCycle, 0);
    ExpectNear(go->GetTransform()->GetLocalPosition(), {1, 2, -10});
}

TEST_F(CameraShakeAction, ZeroCycleTimeOrLoweredCountEndsTheShake) {
    shake->cycleTime = 0;
    shake->StartShake({1, 0, 0}, {}, 5, false);
    shake->SetEnabled(true);
    EXPECT_LE(RunToEnd(10), 1);
    ExpectNear(go->GetTransform()->GetLocalPosition(), {1, 2, -10});

    shake->cycleTime = 0.05f;
    shake->autoDisable = false;
    shake->SetEnabled(true);
    // 0.17 s holds three full cycles of 0.05 s, and the count of 5 from StartShake is not yet
    // reached.
    Frames(17);  // three cycles done
    ASSERT_EQ(shake->curCycle, 3);
    // The count now lies below the finished cycles, so the end must be found by "at least", not by
    // equality.
    shake->cycleCount = 2;
    Frames(1);
    ExpectNear(go->GetTransform()->GetLocalPosition(), {1, 2, -10});
    Frames(5);  // stays at rest while enabled
    ExpectNear(go->GetTransform()->GetLocalPosition(), {1, 2, -10});
    EXPECT_TRUE(shake->IsEnabled());
}

TEST_F(CameraShakeAction, ALongFrameEndingTheLastCycleRestoresInThatFrame) {
    shake->cycleTime = 0.01f;
    shake->StartShake({1, 0, 0}, {}, 3, false);
    shake->SetEnabled(true);
    // One frame now spans 50 cycles, yet curCycle has to stop at the count of 3.
    engine::Time::UseFixedStep(0.5f);
    Frames(1);
    EXPECT_EQ(shake->curCycle, 3);
    ExpectNear(go->GetTransform()->GetLocalPosition(), {1, 2, -10});
}
