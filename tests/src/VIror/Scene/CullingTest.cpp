/*
 * Checks that objects are switched off and on as their bounding spheres leave and enter a camera's
 * view. Culling components register with the shared CullingMgr, which keeps their spheres in an
 * array, asks a culling group about them and hands each result back by index. The component then
 * switches its followers and, if asked, its own animation and renderers. Results arrive over
 * frames, so tests set the camera and step frames before they look. The manager and the scheduler
 * are singletons that have to be reset between worlds.
 */
#include <gmock/gmock.h>

#include <vector>

#include "VIror/Base/Scheduler.h"
#include "VIror/Scene/Culling.h"
#include "VIror/Scene/CullingMgr.h"
#include "common/EngineFixture.h"
#include "common/ExpectNear.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/LogCapture.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/render/Screen.h"

using testing_support::ExpectNear;
using VIror::CullingMgr;

// The camera sees x in [-10, 10], y in [-5, 5].
class Culling : public testing_support::EngineTest {
protected:
    engine::Camera* camera = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        // Singletons outlive a test, so leftovers are dropped before the new world is built. Tests
        // that loop over cases call SetUp again for the same reason.
        CullingMgr::DestoryInstance();
        VIror::Scheduler::DestoryInstance();
        engine::Screen::SetResolution(200, 100);
        auto* go = engine::GameObject::Create("cam");
        go->GetTransform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<engine::Camera>();
        // The size is half the view height. With an aspect of 200 / 100 = 2, the half width is 10.
        camera->SetOrthographicSize(5);
    }
    void TearDown() override {
        // The engine goes down first, so the components are gone before the manager they
        // registered with is dropped.
        engine::Engine::Shutdown();
        CullingMgr::DestoryInstance();
        VIror::Scheduler::DestoryInstance();
        engine::Screen::ResetForTests();
        EngineTest::TearDown();
    }
    // A culled object at x with one follower.
    VIror::Culling* Make(const char* name, float x, engine::GameObject** follower = nullptr) {
        auto* go = engine::GameObject::Create(name);
        go->GetTransform()->SetPosition({x, 0, 0});
        auto* c = go->AddComponent<VIror::Culling>();
        // The follower stays at the origin whatever x is, so its active state shows the visibility
        // of the component's sphere and not its own place.
        auto* f = engine::GameObject::Create(std::string(name) + "-deco");
        c->AddGameObject(f);
        if (follower) *follower = f;
        return c;
    }
    static CullingMgr* Mgr() { return CullingMgr::Instance(); }
};

TEST_F(Culling, GroupAndSchedulerEntryLiveWhileAComponentIsRegistered) {
    EXPECT_EQ(Mgr()->GetCullingGroup(), nullptr);
    auto* a = Make("a", 0);
    auto* b = Make("b", 0);
    ASSERT_NE(Mgr()->GetCullingGroup(), nullptr);
    // Kept for the comparisons below: the group survives while b is registered, is disposed with
    // the last component, and is replaced by a different one later.
    const auto group = Mgr()->GetCullingGroup();
    EXPECT_EQ(VIror::Scheduler::Instance()->Count(), 1);
    Mgr()->AddCulling(a);  // already registered
    EXPECT_EQ(Mgr()->GetCullingList().size(), 2u);
    a->SetEnabled(false);
    EXPECT_EQ(a->cullingIndex, -1);
    EXPECT_EQ(Mgr()->GetCullingGroup(), group);
    b->SetEnabled(false);
    EXPECT_EQ(Mgr()->GetCullingGroup(), nullptr);
    EXPECT_TRUE(group->IsDisposed());
    // The group goes at once, but the scheduler entry is checked after one more frame.
    Frames(1);
    EXPECT_EQ(VIror::Scheduler::Instance()->Count(), 0);
    b->SetEnabled(true);  // a new group
    EXPECT_NE(Mgr()->GetCullingGroup(), nullptr);
    EXPECT_NE(Mgr()->GetCullingGroup(), group);
}

TEST_F(Culling, FirstStateWaitsForACameraAndLandsOnePassLater) {
    engine::GameObject *seen = nullptr, *unseen = nullptr;
    Make("near", 0, &seen);
    Make("far", 40, &unseen);
    Frames(3);
    EXPECT_TRUE(seen->IsActiveSelf());
    EXPECT_TRUE(unseen->IsActiveSelf());  // no camera: nothing changes
    Mgr()->SetCullingCamera(camera);
    Frames(1);  // the pass looks up the first states
    EXPECT_TRUE(unseen->IsActiveSelf());
    Frames(1);  // and the next one applies them
    EXPECT_TRUE(seen->IsActiveSelf());
    EXPECT_FALSE(unseen->IsActiveSelf());
    // The view now covers x from 30 to 50, so the two objects swap visibility.
    camera->GetTransform()->SetPosition({40, 0, -10});
    Frames(2);
    EXPECT_FALSE(seen->IsActiveSelf());
    EXPECT_TRUE(unseen->IsActiveSelf());
}

TEST_F(Culling, RemovalShiftsIndicesAndEveryMovedComponentKeepsItsOwnState) {
    // Visibility alternates along the row: positions 0, 40, 0, 40, 0.
    for (int removed = 0; removed < 5; ++removed) {
        // Each round needs a fresh world. SetUp also replaces the camera member, which is why the
        // new camera is handed to the new manager afterwards.
        engine::Engine::Shutdown();
        CullingMgr::DestoryInstance();
        VIror::Scheduler::DestoryInstance();
        SetUp();
        Mgr()->SetCullingCamera(camera);
        std::vector<VIror::Culling*> row;
        std::vector<engine::GameObject*> decos;
        for (int i = 0; i < 5; ++i) {
            engine::GameObject* d = nullptr;
            row.push_back(Make(("c" + std::to_string(i)).c_str(), i % 2 ? 40.0f : 0.0f, &d));
            decos.push_back(d);
        }
        Frames(2);
        row[removed]->SetEnabled(false);
        Frames(1);
        // expect counts the survivors alone. With removed = 1, row[2] moves to index 1, where the
        // invisible row[1] was, and must still end up visible.
        for (int i = 0, expect = 0; i < 5; ++i) {
            if (i == removed) continue;
            EXPECT_EQ(row[i]->cullingIndex, expect++) << removed << " " << i;
        }
        Frames(1);
        for (int i = 0; i < 5; ++i) {
            if (i == removed) continue;
            EXPECT_EQ(row[i]->_visible, i % 2 == 0) << "removed " << removed << ", component " << i;
            EXPECT_EQ(decos[i]->IsActiveSelf(), i % 2 == 0) << "removed " << removed << ", component " << i;
        }
    }
}

TEST_F(Culling, MovedComponentDoesNotTakeOverTheStateOfItsNewIndex) {
    // The unseen component leaves while the camera pans off the seen one: the seen one moves to the
    // index whose last state was "invisible", which is now its own state too, so only a fresh look-up
    // switches it off.
    engine::GameObject* deco = nullptr;
    // Registered first, so it holds index 0, and its removal moves the seen component from 1 to 0.
    auto* unseen = Make("unseen", 40);
    auto* seen = Make("seen", 0, &deco);
    Mgr()->SetCullingCamera(camera);
    Frames(2);
    ASSERT_TRUE(deco->IsActiveSelf());
    unseen->SetEnabled(false);
    // The view now covers x from -50 to -30, which leaves out the object at 0.
    camera->GetTransform()->SetPosition({-40, 0, -10});
    Frames(2);
    EXPECT_EQ(seen->cullingIndex, 0);
    EXPECT_FALSE(seen->_visible);
    EXPECT_FALSE(deco->IsActiveSelf());
}

TEST_F(Culling, SphereArraysStartAt1024AndGrowToTwiceTheCount) {
    Mgr()->SetCullingCamera(camera);
    struct Case {
        int first, later;
        size_t afterFirst, afterLater;
    } cases[] = {{600, 0, 1200, 1200}, {400, 624, 1024, 1024}, {400, 625, 1024, 2050}};
    // At the first pass the size is the larger of 1024 and twice the count: 600 gives 1200, while
    // 400 gives 1024 because 800 is less. Later it grows when the count no longer fits: 400 + 624
    // = 1024 still does, 400 + 625 = 1025 leads to 2050.
    for (const auto& c : cases) {
        engine::Engine::Shutdown();
        CullingMgr::DestoryInstance();
        VIror::Scheduler::DestoryInstance();
        SetUp();
        Mgr()->SetCullingCamera(camera);
        auto* root = engine::GameObject::Create("root");
        auto add = [&](int n) {
            for (int i = 0; i < n; ++i)
                engine::GameObject::Create("c", root->GetTransform())->AddComponent<VIror::Culling>();
        };
        add(c.first);
        Frames(1);
        EXPECT_EQ(Mgr()->GetBoundingSpheres().size(), c.afterFirst) << c.first;
        add(c.later);
        Frames(1);
        EXPECT_EQ(Mgr()->GetBoundingSpheres().size(), c.afterLater) << c.first << "+" << c.later;
    }
}

TEST_F(Culling, AlwaysCullSwitchesOffAtOnceAndRestoresTheLastVisibility) {
    engine::GameObject *seen = nullptr, *unseen = nullptr;
    auto* a = Make("near", 0, &seen);
    auto* b = Make("far", 40, &unseen);
    Mgr()->SetCullingCamera(camera);
    Frames(2);
    // No frame runs before the check, so the setter itself has to switch the follower off. The two
    // frames after it show that a pass does not bring the follower back, although its sphere is in
    // view.
    a->SetAlwaysCull(true);
    EXPECT_FALSE(seen->IsActiveSelf());
    Frames(2);
    EXPECT_FALSE(seen->IsActiveSelf());
    a->SetAlwaysCull(false);
    EXPECT_TRUE(seen->IsActiveSelf());
    b->SetAlwaysCull(true);
    b->SetAlwaysCull(false);
    EXPECT_FALSE(unseen->IsActiveSelf());  // last visibility was invisible
}

TEST_F(Culling, SphereFollowsTheTransformButNotItsScale) {
    auto* go = engine::GameObject::Create("s");
    go->GetTransform()->SetPosition({1, 2, 0});
    go->GetTransform()->SetLocalScale({3, 3, 3});
    auto* c = go->AddComponent<VIror::Culling>();
    c->SetCenter({1, 1, 5});
    // The centre is kept flat: the z of 5 is dropped.
    ExpectNear(c->GetCenter(), {1, 1, 0});
    c->SetRadius(2);
    const auto s = c->GetBoundingSphere();
    // The centre does go through the transform, scale included: 1 + 3 * 1 = 4 and 2 + 3 * 1 = 5.
    // The radius is what ignores the scale and stays 2 instead of 6.
    ExpectNear(s.position, {4, 5, 0});
    EXPECT_FLOAT_EQ(s.radius, 2);
}

TEST_F(Culling, AnimationFlagSwitchesAnimationMeshAndParticleRenderersAndDestroyedFollowersAreLogged) {
    auto* c = Make("fx", 40);
    auto* particles = c->GetGameObject()->AddComponent<engine::ParticleSystemRenderer>();
    auto* anim = c->GetGameObject()->AddComponent<engine::SkeletonAnimation>();
    auto* mesh = c->GetGameObject()->AddComponent<engine::MeshRenderer>();
    auto* gone = engine::GameObject::Create("gone");
    c->AddGameObject(gone);
    // Destroyed after it was added, so the list still holds a dead entry when the first state
    // arrives. That entry must be logged and must not keep the renderers from being switched.
    engine::Object::DestroyImmediate(gone);
    c->SetCullAnimation(true);
    engine::LogCapture log;
    Mgr()->SetCullingCamera(camera);
    Frames(2);
    EXPECT_FALSE(particles->IsEnabled());
    EXPECT_FALSE(anim->IsEnabled());
    EXPECT_FALSE(mesh->IsEnabled());
    EXPECT_TRUE(log.Contains("onVisibleChange obj == nullfx"));
    // Moving the view over the object proves that the same flag also switches the three components
    // back on.
    camera->GetTransform()->SetPosition({40, 0, -10});
    Frames(2);
    EXPECT_TRUE(particles->IsEnabled());
    EXPECT_TRUE(anim->IsEnabled());
    EXPECT_TRUE(mesh->IsEnabled());
}
