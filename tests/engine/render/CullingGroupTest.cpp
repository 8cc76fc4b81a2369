/*
 * Tests sphere visibility against an orthographic camera, both by direct lookup and through the
 * events sent as frames run. Each test hands its spheres to the group through Use, then calls
 * IsVisible or Frames, and the callback collects what was reported. Lookups and frames share one
 * remembered state per sphere, so calling IsVisible first changes which events follow.
 */
#include <gmock/gmock.h>

#include <vector>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/CullingGroup.h"
#include "engine/render/Screen.h"

using engine::BoundingSphere;

// The camera sees x in [-10, 10] and y in [-5, 5] (size 5 on a 2:1 screen).
class CullingGroup : public testing_support::EngineTest {
protected:
    engine::Camera* camera = nullptr;
    engine::CullingGroup group;
    // Kept in the fixture so that the pointer given to the group stays valid for the whole test.
    std::vector<BoundingSphere> spheres;
    std::vector<engine::CullingGroupEvent> events;
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::SetResolution(200, 100);
        auto* go = engine::GameObject::Create("cam");
        go->GetTransform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<engine::Camera>();
        camera->SetOrthographicSize(5);
        group.SetTargetCamera(camera);
        group.onStateChanged = [this](const engine::CullingGroupEvent& e) { events.push_back(e); };
    }
    void TearDown() override {
        // Disposed before the engine is torn down, while the camera it targets has not yet been
        // cleaned up by the base fixture.
        group.Dispose();
        engine::Screen::ResetForTests();
        EngineTest::TearDown();
    }
    void Use(std::vector<BoundingSphere> s) {
        spheres = std::move(s);
        group.SetBoundingSpheres(spheres.data(), static_cast<int>(spheres.size()));
        group.SetBoundingSphereCount(static_cast<int>(spheres.size()));
    }
};

TEST_F(CullingGroup, VisibleWhenTheSphereOverlapsTheView) {
    struct Case {
        BoundingSphere s;
        bool visible;
    } cases[] = {
        {{{0, 0, 0}, 0.1f}, true},     {{{10.5f, 0, 0}, 0.6f}, true}, {{{10.5f, 0, 0}, 0.4f}, false},
        {{{0, -5.9f, 0}, 1}, true},    {{{0, 6.1f, 0}, 1}, false},    {{{-30, 0, 0}, 1}, false},
        {{{0, 0, -20}, 1}, false},  // behind the camera
    };
    std::vector<BoundingSphere> s;
    for (const auto& c : cases) s.push_back(c.s);
    Use(s);
    // The radius decides near an edge: 10.5 - 0.6 = 9.9 reaches inside x = 10, while 10.5 - 0.4 =
    // 10.1 does not. Likewise -5.9 + 1 = -4.9 is inside y = -5, and 6.1 - 1 = 5.1 is outside y =
    // 5.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(group.IsVisible(static_cast<int>(i)), cases[i].visible) << i;
    EXPECT_FALSE(group.IsVisible(-1));
    // One past the last sphere; an index outside the count answers false.
    EXPECT_FALSE(group.IsVisible(static_cast<int>(s.size())));
}

TEST_F(CullingGroup, FrameReportsOnlyTransitionsPerIndex) {
    Use({{{0, 0, 0}, 1}, {{50, 0, 0}, 1}});
    Frames(1);  // first test: the visible sphere is reported, the unseen one is not
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].index, 0);
    EXPECT_TRUE(events[0].hasBecomeVisible());
    events.clear();
    Frames(2);
    EXPECT_TRUE(events.empty());
    camera->GetTransform()->SetPosition({50, 0, -10});  // pans: 0 leaves, 1 enters
    Frames(1);
    // The view now spans x 40 to 60. Both changes come in one frame, in index order.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].index == 0 && events[0].hasBecomeInvisible());
    EXPECT_TRUE(events[1].index == 1 && events[1].hasBecomeVisible());
}

TEST_F(CullingGroup, LookupSetsTheStateTheNextTestComparesWith) {
    Use({{{0, 0, 0}, 1}});
    EXPECT_TRUE(group.IsVisible(0));
    Frames(1);
    EXPECT_TRUE(events.empty());  // already known as visible
    // A sphere that drops out of the count starts afresh when it comes back.
    group.SetBoundingSphereCount(0);
    // The array is not passed again; the group still uses the one set by Use.
    group.SetBoundingSphereCount(1);
    Frames(1);
    EXPECT_EQ(events.size(), 1u);
}

TEST_F(CullingGroup, NoCameraOrDisposedTestsNothing) {
    Use({{{0, 0, 0}, 1}});
    camera->GetGameObject()->SetActive(false);
    engine::Object::DestroyImmediate(camera->GetGameObject());
    Frames(1);
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(group.IsVisible(0));
    // TearDown disposes the group again, so a second call has to be harmless.
    group.Dispose();
    EXPECT_TRUE(group.IsDisposed());
    EXPECT_EQ(group.GetBoundingSphereCount(), 0);
}
