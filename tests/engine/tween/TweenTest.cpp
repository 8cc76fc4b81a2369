// Tweens run in the frame loop after the coroutines, on scaled time; a killed tween or one whose
// target is gone never writes again.
#include <gtest/gtest.h>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

using engine::GameObject, engine::Tween, engine::Vector3;

namespace {

class TweenTest : public testing_support::EngineTest {
protected:
    GameObject* go = nullptr;
    engine::Transform* t = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        go = GameObject::Create("target");
        t = go->GetTransform();
    }
};

TEST_F(TweenTest, LocalMoveWaitsItsDelayTakesItsStartThenAndEndsOnTheValue) {
    t->SetLocalPosition({1, 2, 3});
    engine::TweenId id = Tween::LocalMoveY(t, 0.1f, 0.2f);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(Tween::SetDelay(id, 0.2f));
    Frames(6);  // 0.1 s: still waiting
    EXPECT_EQ(t->GetLocalPosition().y, 2.f);
    t->SetLocalPosition({1, 5, 3});  // the start is read when the delay is over
    Frames(9);  // 0.25 s: a quarter of the way from 5
    Vector3 p = t->GetLocalPosition();
    EXPECT_EQ(p.x, 1.f);
    EXPECT_EQ(p.z, 3.f);
    EXPECT_GT(p.y, 0.1f);
    EXPECT_LT(p.y, 5.f);
    Frames(20);
    EXPECT_EQ(t->GetLocalPosition().y, 0.1f);
    EXPECT_FALSE(Tween::IsActive(id));
    EXPECT_FALSE(Tween::SetDelay(id, 1));
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, PunchScaleSwingsAndComesBackExactly) {
    struct Case {
        float elasticity;
        bool overshoots;  // goes below the start against the punch
    } cases[] = {{1, true}, {0, false}};
    for (auto c : cases) {
        t->SetLocalScale({1, 1, 1});
        Tween::PunchScale(t, {0.05f, -0.05f, 0}, 0.3f, 1, c.elasticity);
        float maxX = 1, minX = 1;
        for (int i = 0; i < 17; ++i) {
            Frames(1);
            maxX = std::max(maxX, t->GetLocalScale().x);
            minX = std::min(minX, t->GetLocalScale().x);
            EXPECT_EQ(t->GetLocalScale().z, 1.f);
        }
        Frames(3);
        EXPECT_EQ(t->GetLocalScale().x, 1.f) << c.elasticity;
        EXPECT_EQ(t->GetLocalScale().y, 1.f) << c.elasticity;
        EXPECT_GT(maxX, 1.01f) << c.elasticity;
        EXPECT_EQ(minX < 0.999f, c.overshoots) << c.elasticity;
    }
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, KilledOrDestroyedTargetsAreNeverWrittenAgain) {
    auto* other = GameObject::Create("other");
    Tween::LocalMoveY(t, 10, 1);
    Tween::PunchScale(t, {1, 1, 1}, 1, 2, 1);
    engine::TweenId keep = Tween::LocalMoveY(other->GetTransform(), 10, 1);
    Frames(3);
    EXPECT_EQ(Tween::CountOf(t), 2);
    EXPECT_EQ(Tween::KillTarget(t), 2);
    Vector3 at = t->GetLocalPosition(), scale = t->GetLocalScale();
    Frames(10);
    EXPECT_EQ(t->GetLocalPosition(), at);
    EXPECT_EQ(t->GetLocalScale(), scale);
    EXPECT_TRUE(Tween::IsActive(keep));

    engine::Object::DestroyImmediate(other);
    Frames(1);  // a destroyed target is dropped at the next step, without a write
    EXPECT_FALSE(Tween::IsActive(keep));
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_EQ(Tween::LocalMoveY(nullptr, 1, 1), 0u);
}

TEST_F(TweenTest, RunsOnScaledTime) {
    Tween::LocalMoveY(t, 1, 0.1f);
    engine::Time::SetTimeScale(0);
    Frames(30);
    EXPECT_EQ(t->GetLocalPosition().y, 0.f);
    engine::Time::SetTimeScale(1);
    Frames(7);
    EXPECT_EQ(t->GetLocalPosition().y, 1.f);
}

}  // namespace
