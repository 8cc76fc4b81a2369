/*
 * Checks how touch, mouse and wheel input become scene events and camera movement, and how the
 * view is kept within its limits. Simulated input is read once per frame, so a test changes the
 * input, steps a frame and then compares the recorded events, the camera position or the zoom. A
 * press begins a scene touch, which can turn into a drag, a long touch, a cancel or an end.
 * Panning, LookAt, following and auto move all shift the same view, which a collider and a scene
 * bound may then restrict.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "VIror/Scene/CameraShakeAction.h"
#include "VIror/Scene/SceneEvent.h"
#include "common/ExpectNear.h"
#include "common/SceneFixture.h"
#include "engine/core/Time.h"
#include "engine/physics2d/BoxCollider2D.h"

using engine::Vector2;
using engine::Vector3;
using testing_support::ExpectNear;
using VIror::SceneEvent;

class SceneCamera : public testing_support::SceneTest {
protected:
    VIror::TilemapScene* scene = nullptr;
    VIror::SceneCamera* cam = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene("Town");
        cam = scene->GetSceneCamera();
        // The recorded keys are not always the names of these constants: SceneTouchBegin shows up
        // as "SceneStateTouchBegin" and SceneTouchMove as "SceneStateTouchMove".
        RecordSceneEvents({SceneEvent::SceneTouchBegin, SceneEvent::SceneTouchBeginMove, SceneEvent::SceneTouchMove,
                           SceneEvent::SceneTouchEnd, SceneEvent::SceneTouchCancel, SceneEvent::SceneTouchLongTouch});
        Frames(1);
    }
    Vector3 CameraPos() const { return cam->GetCamera()->GetTransform()->GetPosition(); }
    void UseMouse() {
        // Both flags matter: touch has to be reported as unsupported for the mouse and wheel to be
        // read. The same Press, Move and Release calls then drive the mouse.
        engine::Input::SetTouchSupported(false);
        engine::Input::SetMousePresent(true);
    }
};

TEST_F(SceneCamera, TapPostsBeginThenEndWithoutMove) {
    input->Press(0, {400, 300});
    Frames(1);
    input->Release(0);
    Frames(1);
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin", "SceneTouchEnd"));
    EXPECT_FALSE(posted[1].hasMoved);
}

TEST_F(SceneCamera, MoveThresholdIsTenPixelsAndPansByMoveSpeed) {
    const Vector3 start = CameraPos();
    input->Press(0, {400, 300});
    Frames(1);
    input->Move(0, {409.9f, 300});
    Frames(1);
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin"));
    // Exactly 10 pixels from the press is enough. The begin-move and the first move are posted in
    // the same frame, and the camera goes against the finger by 10 * 0.01 = 0.1.
    input->Move(0, {410, 300});
    Frames(1);
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin", "SceneTouchBeginMove", "SceneStateTouchMove"));
    ExpectNear(CameraPos(), start - Vector3{0.1f, 0, 0});
    // The next step is measured from where the last one was reported.
    input->Move(0, {415, 300});
    Frames(1);
    EXPECT_EQ(posted.size(), 3u);
    input->Move(0, {420, 300});
    Frames(1);
    EXPECT_EQ(PostedKeys().back(), "SceneStateTouchMove");
    EXPECT_EQ(posted.size(), 4u);  // the first move is posted once
    input->Release(0);
    Frames(1);
    EXPECT_EQ(PostedKeys().back(), "SceneTouchEnd");
    EXPECT_TRUE(posted.back().hasMoved);
}

TEST_F(SceneCamera, LongTouchOncePerPressAndNeverAfterAMove) {
    input->Press(0, {400, 300});
    // The first frame only registers the press, so 18 frames make 17 steps of 1/60 s. Two more
    // give 19 steps, and the limit lies between them.
    Frames(18);  // held 17 frames later: 0.28 s
    auto keys = PostedKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "SceneTouchLongTouch"), 0);
    Frames(2);  // 0.32 s
    keys = PostedKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "SceneTouchLongTouch"), 1);
    Frames(60);
    keys = PostedKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "SceneTouchLongTouch"), 1);
    input->Release(0);
    Frames(1);
    // Clears the long touch of the first press, so the count below belongs to the second one.
    posted.clear();
    input->Press(0, {400, 300});
    Frames(1);
    input->Move(0, {420, 300});
    Frames(60);
    keys = PostedKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "SceneTouchLongTouch"), 0);
}

TEST_F(SceneCamera, LongTouchNeverFiresWhileGameTimeStands) {
    engine::Time::SetTimeScale(0);
    input->Press(0, {400, 300});
    // At normal speed this would be about 2 s, far beyond the limit. The hold is measured in
    // scaled time, which stays at zero here.
    Frames(120);
    const auto keys = PostedKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "SceneTouchLongTouch"), 0);
}

TEST_F(SceneCamera, MoveListenerBlocksOnlyItsOwnStep) {
    int steps = 0;
    VIror::SceneContext::EventManager.AddEventListener(SceneEvent::SceneTouchMove,
                                                       VIror::EventCallback1([&](VIror::EventContext* c) {
                                                           // The event data is a pointer to the event, so the
                                                           // flag set here is seen by the camera when the
                                                           // listener returns.
                                                           if (++steps == 1)
                                                               std::any_cast<VIror::SceneInputEvent*>(c->data)
                                                                   ->preventCameraMove = true;
                                                       }));
    const Vector3 start = CameraPos();
    input->Press(0, {400, 300});
    Frames(1);
    input->Move(0, {400, 320});
    Frames(1);
    ExpectNear(CameraPos(), start);
    input->Move(0, {400, 340});
    Frames(1);
    // Only the second step of 20 pixels counts, 20 * 0.01 = 0.2. The blocked one is not made up
    // for, or the shift would be 0.4.
    ExpectNear(CameraPos(), start - Vector3{0, 0.2f, 0});
}

TEST_F(SceneCamera, SecondFingerCancelsThePressAndItsRelease) {
    input->Press(0, {400, 300});
    Frames(1);
    input->Press(1, {500, 300});
    Frames(1);
    // The press was already cancelled, so neither release may post an end.
    input->Release(0);
    input->Release(1);
    Frames(2);
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin", "SceneTouchCancel"));
}

TEST_F(SceneCamera, PressOverUiIsNoSceneTouchAndStillPressCancelsThere) {
    pointerOverUI = true;
    input->Press(0, {10, 10});
    Frames(1);
    input->Release(0);
    Frames(1);
    EXPECT_TRUE(posted.empty());
    pointerOverUI = false;
    input->Press(0, {400, 300});
    Frames(1);
    // The finger has not moved, so coming over the UI cancels the press.
    pointerOverUI = true;
    Frames(1);
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin", "SceneTouchCancel"));
}

TEST_F(SceneCamera, ReleaseOverUiIsSkippedOnlyWhenAsked) {
    for (bool check : {false, true}) {
        posted.clear();
        cam->SetCheckUITargetTouchEnd(check);
        pointerOverUI = false;
        input->Press(0, {400, 300});
        Frames(1);
        // 50 pixels is well over the threshold, so this is a drag by the time the pointer reaches
        // the UI.
        input->Move(0, {450, 300});
        Frames(1);
        pointerOverUI = true;  // a moving press stays a scene touch over the UI
        input->Release(0);
        Frames(1);
        // With the check off the end is posted. With it on, the last key is still the one from the
        // move.
        EXPECT_EQ(PostedKeys().back() == "SceneTouchEnd", !check) << check;
    }
}

TEST_F(SceneCamera, WheelZoomIsClampedAndDoesNotBuildUpPastTheLimit) {
    UseMouse();
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 4.0f);  // the default, outside the range
    input->Wheel(0.1f);
    Frames(1);
    // Any wheel step brings the size into its range, whose upper limit is 3.6.
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 3.6f);
    for (int i = 0; i < 5; ++i) {
        input->Wheel(-1);
        Frames(1);
    }
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 3.6f);
    input->Wheel(0.2f);
    Frames(1);
    // The step counts from the clamped 3.6. Had the five steps outwards added up, this one would
    // still leave the size at the limit.
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 3.2f);
    input->Wheel(10);
    Frames(1);
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 1.8f);
    EXPECT_TRUE(posted.empty());  // the wheel fires no callback
}

TEST_F(SceneCamera, PinchScalesByDistanceWithinRangeAndMarksTheHandler) {
    cam->SetorthographicSize(3.6f);
    int pinches = 0;
    cam->OnTouchMovePinch.Add([&] { ++pinches; });
    input->Press(0, {300, 300});
    input->Press(1, {400, 300});
    Frames(1);
    input->Move(1, {500, 300});
    Frames(1);
    // The distance grows from 100 to 200 pixels, so the size becomes 3.6 * 100 / 200 = 1.8, which
    // is also the minimum.
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 1.8f);
    input->Move(1, {700, 300});  // four times the distance: held at the range's minimum
    Frames(1);
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 1.8f);
    // The second step would have given 0.9 and was held at 1.8, yet it still fires the callback.
    EXPECT_EQ(pinches, 2);
    input->Release(0);
    input->Release(1);
    Frames(2);
}

TEST_F(SceneCamera, PinchFromOneSpotSkipsTheStep) {
    cam->SetorthographicSize(3.0f);
    input->Press(0, {300, 300});
    input->Press(1, {300, 300});
    Frames(1);
    // The earlier distance is 0, so the ratio would shrink the size to nothing. The step is
    // skipped and 3.0 stays.
    input->Move(1, {400, 300});
    Frames(1);
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 3.0f);
    // Dividing by this distance would give infinity or NaN, hence the check for a finite size as
    // well.
    input->Move(0, {400, 300});  // the current distance is 0 now
    Frames(1);
    EXPECT_TRUE(std::isfinite(cam->GetorthographicSize()));
    EXPECT_FLOAT_EQ(cam->GetorthographicSize(), 3.0f);
}

TEST_F(SceneCamera, ViewExtentsOnPortraitLandscapeAndZeroScreens) {
    cam->SetorthographicSize(3.0f);
    Frames(1);
    // The half height is the size itself and the half width follows the aspect: 3 * 800 / 600 = 4.
    // On the portrait screen below it is 3 * 600 / 800 = 2.25.
    ExpectNear(cam->GetViewBounds().extents, {4.0f, 3.0f, 0.5f});
    engine::Screen::SetResolution(600, 800);
    Frames(1);
    ExpectNear(cam->GetViewBounds().extents, {2.25f, 3.0f, 0.5f});
    engine::Screen::SetResolution(0, 0);
    Frames(1);
    // A screen without height has no aspect, so the last extents are kept.
    ExpectNear(cam->GetViewBounds().extents, {2.25f, 3.0f, 0.5f});
}

TEST_F(SceneCamera, SceneBoundLimitsTheViewAndLaterCornersWin) {
    engine::Screen::SetResolution(1600, 400);
    auto* boundsGo = engine::GameObject::Create("Bounds");
    auto* box = boundsGo->AddComponent<engine::BoxCollider2D>();
    box->SetSize({20, 10});
    cam->SetBoundsCollider(box);
    cam->SetSceneBound({-10, 10, -5, 5});
    // The setter accepts 6.0 although the wheel stops at 3.6.
    cam->SetorthographicSize(6.0f);  // 48 x 12 units: wider and taller than the bounds
    Frames(1);
    const engine::Bounds v = cam->GetViewBounds();
    // The view cannot fit, so one side has to give way. The right and top edges are met, which
    // puts the centre at 10 - 24 = -14 and 5 - 6 = -1.
    EXPECT_NEAR(v.center.x + v.extents.x, 10.0f, 1e-4f);
    EXPECT_NEAR(v.center.y + v.extents.y, 5.0f, 1e-4f);
    EXPECT_NEAR(CameraPos().z, -10.0f, 1e-4f);
}

TEST_F(SceneCamera, ColliderPullsTheViewInsideWhenNoSceneBound) {
    auto* boundsGo = engine::GameObject::Create("Bounds");
    auto* box = boundsGo->AddComponent<engine::BoxCollider2D>();
    box->SetSize({40, 40});
    cam->SetBoundsCollider(box);
    cam->SetorthographicSize(3.0f);  // 8 x 6 units on 800 x 600
    cam->LookAt({100, 0, 0});
    // The collider ends at x = 20 and the view is 4 wide on each side, so the centre stops at 20 -
    // 4 = 16. No frame is needed, as LookAt applies the limit itself.
    EXPECT_NEAR(cam->GetCenter().x, 16.0f, 1e-3f);
    EXPECT_NEAR(cam->GetCenter().y, 0.0f, 1e-3f);
    ExpectNear(CameraPos(), {16, 0, -10}, 1e-3f);
}

TEST_F(SceneCamera, WithoutColliderLookAtMovesTheCameraAndSceneBoundIsIgnored) {
    cam->SetSceneBound({-1, 1, -1, 1});
    cam->LookAt({3, 4, 0});
    // Without a collider the position is taken as given, z included, whereas the test above keeps
    // the camera at z = -10.
    ExpectNear(CameraPos(), {3, 4, 0});
    cam->Translate({1, 0, 0});
    ExpectNear(CameraPos(), {4, 4, 0});
}

TEST_F(SceneCamera, AutoMoveReplacesFingerFollowing) {
    VIror::SceneContext::CameraAutoMove = true;
    VIror::SceneContext::CameraMoveDir = {3, -3, 0};
    const Vector3 start = CameraPos();
    input->Press(0, {400, 300});
    Frames(1);
    input->Move(0, {500, 300});
    Frames(1);
    // Each held frame adds the direction times 0.01, so 3 * 0.01 * 2 = 0.06. Following the
    // finger's 100 pixels would have moved the camera by 1 the other way.
    ExpectNear(CameraPos(), start + Vector3{0.06f, -0.06f, 0});  // two held frames, no pan
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin"));
}

TEST_F(SceneCamera, FollowsLinkedObjectAndIntersectsCircles) {
    auto* target = engine::GameObject::Create("Hero");
    target->GetTransform()->SetPosition({5, 6, 0});
    cam->SetLinkObject(target);
    Frames(1);
    ExpectNear(cam->GetCenter(), {5, 6, 0});
    cam->SetLinkObject(nullptr);
    cam->SetorthographicSize(3.0f);  // half-extents 4 x 3
    cam->LookAt({0, 0, 0});
    // The circle just touches the right edge at x = 4, and touching counts. At 5.1 the gap of 1.1
    // exceeds the radius.
    EXPECT_TRUE(cam->IntersectCircle({5, 0, 0}, 1.0f));
    EXPECT_FALSE(cam->IntersectCircle({5.1f, 0, 0}, 1.0f));
    // Near a corner the true distance decides. From (4, 3) it is 0.8 * 1.414 = 1.13, more than the
    // radius, though the circle's bounding box overlaps the view. At 0.7 it is 0.99 and they meet.
    EXPECT_FALSE(cam->IntersectCircle({4.8f, 3.8f, 0}, 1.0f));
    EXPECT_TRUE(cam->IntersectCircle({4.7f, 3.7f, 0}, 1.0f));
}

TEST_F(SceneCamera, CameraShakeAddsOneShakeComponentAndRuns) {
    cam->CameraShake({0.5f, 0, 0}, {}, 2, true);
    auto* shake = cam->GetGameObject()->GetComponent<VIror::CameraShakeAction>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->IsEnabled());
    EXPECT_EQ(shake->cycleCount, 2);
    // A second shake has to reuse the existing component, or two of them would move the same
    // transform.
    cam->CameraShake({0.5f, 0, 0}, {}, 0, true);
    EXPECT_EQ(cam->GetGameObject()->GetComponents<VIror::CameraShakeAction>().size(), 1u);
}

TEST_F(SceneCamera, MouseDragOnADesktopPostsTheSameEvents) {
    UseMouse();
    const Vector3 start = CameraPos();
    input->Press(0, {400, 300});
    Frames(1);
    // Dragging down by 20 pixels moves the camera up by 0.2, the same factor as for a finger.
    input->Move(0, {400, 280});
    Frames(1);
    input->Release(0, {400, 280});
    Frames(1);
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin", "SceneTouchBeginMove",
                                                     "SceneStateTouchMove", "SceneTouchEnd"));
    ExpectNear(CameraPos(), start + Vector3{0, 0.2f, 0});
    Frames(3);  // nothing held, the wheel still: no more events
    EXPECT_EQ(posted.size(), 4u);
}

TEST_F(SceneCamera, InputDisabledReadsNothing) {
    cam->SetinputEnable(false);
    input->Press(0, {400, 300});
    // The press is held for both frames, so input that was merely delayed by one would still show
    // up.
    Frames(2);
    EXPECT_TRUE(posted.empty());
}
