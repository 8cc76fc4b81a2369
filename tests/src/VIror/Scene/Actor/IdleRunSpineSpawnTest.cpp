// The ambient spawner in a live scene with a camera: figures made one per frame inside the circle,
// hidden while the circle is off screen or the scripts forbid it and shown again without new ones,
// made once a scene with a camera arrives, orders drawn by each figure's run weight, and every
// figure destroyed when the spawner is disabled.
#include "VIror/Scene/Actor/IdleRunSpineSpawn.h"

#include <gtest/gtest.h>

#include <set>

#include "VIror/Base/Scheduler.h"
#include "VIror/Scene/Actor/IdleRunSpine.h"
#include "common/SceneFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

using engine::GameObject;
using engine::Vector3;
using VIror::IdleRunSpine;
using VIror::IdleRunSpineSpawn;

namespace {

class IdleRunSpineSpawnTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        VIror::Scheduler::DestoryInstance();
        // The template figure has no skeleton: its orders are never taken, so they stay queued
        // where the test can read every one the spawner gave.
        templ = GameObject::Create("figure");
        templ->SetActive(false);
        auto* f = templ->AddComponent<IdleRunSpine>();
        f->_idleList = {"idle"};
        f->_runList = {"walk"};
    }
    void TearDown() override {
        SceneTest::TearDown();
        VIror::Scheduler::DestoryInstance();
    }
    // A spawner at (3, 1) with its circle centred (1, 0) in its own space, radius 2; activated
    // once its fields are set, as a scene load does.
    IdleRunSpineSpawn* Spawner(VIror::RangeInt count) {
        GameObject* go = GameObject::Create("spawner");
        go->SetActive(false);
        go->GetTransform()->SetPosition({3, 1, 0});
        auto* s = go->AddComponent<IdleRunSpineSpawn>();
        s->_gameObjectList = {templ};
        s->_spwanRange = {{1, 0}, 2};
        s->_spwanCount = count;
        s->_actionTime = {0.1f, 0.1f};
        go->SetActive(true);
        return s;
    }
    static int Figures(const IdleRunSpineSpawn* s) { return s->GetTransform()->GetChildCount(); }
    static int Shown(const IdleRunSpineSpawn* s) {
        int n = 0;
        for (int i = 0; i < s->GetTransform()->GetChildCount(); ++i)
            n += s->GetTransform()->GetChild(i)->GetGameObject()->IsActiveSelf() ? 1 : 0;
        return n;
    }
    // A scene with a camera at the origin, 5.33 x 4 units either side; one frame settles its view.
    void Town() {
        MakeScene("Town");
        Frames(1);
    }
    // Ends one case of a table: the spawner and the scene go.
    static void Clear(IdleRunSpineSpawn* s) {
        engine::Object::DestroyImmediate(s->GetGameObject());
        engine::Object::DestroyImmediate(VIror::SceneContext::GetCurrentTilemapScene()->GetGameObject());
        VIror::SceneContext::ResetForTests();
    }
    VIror::SceneCamera* Camera() const { return VIror::SceneContext::GetCurrentTilemapScene()->GetSceneCamera(); }
    GameObject* templ = nullptr;
};

TEST_F(IdleRunSpineSpawnTest, MakesTwoToFourFiguresOnePerFrameInsideTheCircle) {
    std::set<int> counts;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::InitState(seed);
        Town();
        IdleRunSpineSpawn* s = Spawner({2, 4});
        ASSERT_TRUE(s->CheckVisible());
        EXPECT_EQ(Figures(s), 0);  // the routine pauses a frame before each figure
        int frames = 0;
        while (frames < 10) {
            const int before = Figures(s);
            Frames(1);
            ++frames;
            if (Figures(s) == before) break;
            EXPECT_EQ(Figures(s), before + 1) << "one figure a frame";
        }
        const int n = Figures(s);
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 4);
        EXPECT_EQ(frames, n + 1);  // n frames of figures, then one without
        counts.insert(n);
        EXPECT_EQ(s->_spwanSpineList.size(), static_cast<size_t>(n));
        for (const auto& info : s->_spwanSpineList) {
            const Vector3 at = info->spine->GetTransform()->GetLocalPosition();
            EXPECT_LE((at - Vector3{1, 0, 0}).Magnitude(), 2 + 1e-4f) << "inside the circle, spawner's space";
            EXPECT_EQ(at.z, 0);
            EXPECT_TRUE(info->spine->GetGameObject()->IsActiveSelf());
        }
        Frames(30);
        EXPECT_EQ(Figures(s), n) << "made once";
        Clear(s);
    }
    EXPECT_EQ(counts, (std::set<int>{2, 3, 4})) << "both ends included";
}

TEST_F(IdleRunSpineSpawnTest, HidesWhileOffScreenOrForbiddenAndShowsTheSameFiguresAgain) {
    Town();
    IdleRunSpineSpawn* s = Spawner({3, 3});
    Frames(5);
    ASSERT_EQ(Figures(s), 3);
    std::vector<GameObject*> made;
    for (const auto& info : s->_spwanSpineList) made.push_back(info->spine->GetGameObject());

    struct Step {
        const char* what;
        Vector3 cameraAt;
        bool available;
        int shown;
    };
    // The view is 5.33 x 4 units either side of the camera; the circle's world centre is (4, 1).
    const Step steps[] = {
        {"circle leaves the view", {20, 0, 0}, true, 0},
        {"circle back in view", {0, 0, 0}, true, 3},
        {"edge of the circle just in view", {-3.3f, 0, 0}, true, 3},
        {"scripts forbid it while visible", {0, 0, 0}, false, 0},
        {"scripts allow it again", {0, 0, 0}, true, 3},
        {"forbidden and off screen", {0, 20, 0}, false, 0},
        {"back on screen, still forbidden", {0, 0, 0}, false, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Camera()->SetCenter(step.cameraAt);
        s->SetSpwanAvailable(step.available);
        Frames(1);
        EXPECT_EQ(Shown(s), step.shown);
        EXPECT_EQ(s->_spwanActive, step.shown > 0);
        ASSERT_EQ(Figures(s), 3) << "no new figures";
        for (size_t i = 0; i < made.size(); ++i) EXPECT_EQ(s->_spwanSpineList[i]->spine->GetGameObject(), made[i]);
    }

    s->SetEnabled(false);  // figures go with a disabled spawner
    Frames(1);
    EXPECT_EQ(Figures(s), 0);
    EXPECT_TRUE(s->_spwanSpineList.empty());
}

TEST_F(IdleRunSpineSpawnTest, MakesNothingUntilTheCircleIsSeenThenMakesTheFigures) {
    // No scene at all, then a scene whose camera looks elsewhere, then the circle in view.
    IdleRunSpineSpawn* s = Spawner({2, 2});
    Frames(3);
    EXPECT_EQ(Figures(s), 0);
    MakeScene("Town");
    Camera()->SetCenter({-30, 0, 0});
    Frames(3);
    EXPECT_EQ(Figures(s), 0);
    EXPECT_FALSE(s->_spwanActive);
    Camera()->SetCenter({0, 0, 0});
    Frames(4);
    EXPECT_EQ(Figures(s), 2);
    EXPECT_EQ(Shown(s), 2);
}

TEST_F(IdleRunSpineSpawnTest, OrdersFollowEachFiguresRunWeight) {
    struct Case {
        float runWeight;
        bool idles, runs;
    };
    const Case cases[] = {{0.0f, true, false}, {1.0f, false, true}, {0.5f, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runWeight);
        engine::Random::InitState(7);
        templ->GetComponent<IdleRunSpine>()->SetRunWeight(c.runWeight);
        Town();
        IdleRunSpineSpawn* s = Spawner({1, 1});
        Frames(2);  // the figure is made
        ASSERT_EQ(s->_spwanSpineList.size(), 1u);
        IdleRunSpine* f = s->_spwanSpineList[0]->spine.Get();
        EXPECT_TRUE(f->_commandList.empty()) << "the first order comes in the figure's second frame";
        Frames(1);
        EXPECT_EQ(f->_commandList.size(), 1u);
        Frames(120);  // an order every 0.1 s: about twenty
        EXPECT_GE(f->_commandList.size(), 18u);
        bool idled = false, ran = false;
        for (const IdleRunSpine::Command& cmd : f->_commandList) {
            if (cmd.type == IdleRunSpine::IdleCommand) {
                idled = true;
                EXPECT_EQ(cmd.pos.SqrMagnitude(), 0);
            } else {
                ASSERT_EQ(cmd.type, IdleRunSpine::RunCommand);
                ran = true;
                EXPECT_LE((cmd.pos - Vector3{1, 0, 0}).Magnitude(), 2 + 1e-4f) << "a point of the circle";
            }
        }
        EXPECT_EQ(idled, c.idles);
        EXPECT_EQ(ran, c.runs);
        Clear(s);
    }
}

}  // namespace
