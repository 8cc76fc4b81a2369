/*
 * Checks which camera counts as main, how points map between screen and world, how camera stacks
 * are kept, and how Screen and SortingLayer answer. Screen and SortingLayer are used through
 * static calls and keep their settings between tests, so the tests reset them before and after
 * use. The mapping tests fix the resolution first, because the aspect ratio, and with it the
 * visible width, comes from the screen size.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "common/EngineFixture.h"
#include "common/ExpectNear.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SortingLayer.h"

namespace {

// Without the tag the camera still appears in GetAllCameras but is passed over by GetMain, which
// is how the tests tell the two apart.
engine::Camera* MakeCamera(const char* name, bool main) {
    auto* go = engine::GameObject::Create(name);
    if (main) go->SetTag("MainCamera");
    return go->AddComponent<engine::Camera>();
}

}  // namespace

using testing_support::ExpectNear;

class Camera : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::Screen::ResetForTests();
    }
    void TearDown() override {
        // Puts the default size back so that a resolution set here does not reach a later test.
        engine::Screen::ResetForTests();
        EngineTest::TearDown();
    }
};

TEST_F(Camera, MainIsFirstActiveEnabledTaggedCamera) {
    EXPECT_EQ(engine::Camera::GetMain(), nullptr);
    auto* untagged = MakeCamera("ui", false);
    auto* a = MakeCamera("a", true);
    auto* b = MakeCamera("b", true);
    EXPECT_EQ(engine::Camera::GetMain(), a);
    // A disabled component and an inactive object are tested separately, since either one alone
    // must make GetMain move on to b.
    a->SetEnabled(false);
    EXPECT_EQ(engine::Camera::GetMain(), b);
    a->SetEnabled(true);
    a->GetGameObject()->SetActive(false);
    EXPECT_EQ(engine::Camera::GetMain(), b);
    engine::Object::DestroyImmediate(b->GetGameObject());
    EXPECT_EQ(engine::Camera::GetMain(), nullptr);
    // Here a is enabled but its object is inactive, and b is destroyed, so the list leaves out
    // both.
    EXPECT_THAT(engine::Camera::GetAllCameras(), ::testing::ElementsAre(untagged));
}

TEST_F(Camera, ScreenAndWorldRoundTripThroughPositionAndRotation) {
    engine::Screen::SetResolution(800, 400);
    auto* cam = MakeCamera("cam", true);
    // The size is half the visible height: 2 units up and, at aspect 800 / 400 = 2, 4 units to the
    // side.
    cam->SetOrthographicSize(2);
    EXPECT_FLOAT_EQ(cam->GetAspect(), 2.0f);
    cam->GetTransform()->SetPosition({3, 4, -10});
    // Centre of the screen is the camera's position; the top-right corner is size*aspect, size away.
    ExpectNear(cam->ScreenToWorldPoint({400, 200, 10}), {3, 4, 0});
    // From the centre (3, 4) this adds (4, 2). The screen z is the distance in front of the
    // camera, so -10 + 10 gives world z 0.
    ExpectNear(cam->ScreenToWorldPoint({800, 400, 10}), {7, 6, 0});
    ExpectNear(cam->WorldToScreenPoint({7, 6, 0}), {800, 400, 10});

    // A parent rotated 90 degrees about z turns the view: screen right is world up.
    auto* parent = engine::GameObject::Create("rig");
    parent->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    // Passing false keeps the local rotation, so the camera takes on the parent's 90 degrees.
    // Keeping the world pose would cancel the turn.
    cam->GetTransform()->SetParent(parent->GetTransform(), false);
    cam->GetTransform()->SetLocalPosition({0, 0, -10});
    ExpectNear(cam->ScreenToWorldPoint({800, 200, 10}), {0, 4, 0});
    const engine::Vector3 world{1.5f, -0.25f, 0};
    ExpectNear(cam->ScreenToWorldPoint(cam->WorldToScreenPoint(world)), world);
    // Scale moves the camera (its parent scales its offset) but does not widen what it sees.
    parent->GetTransform()->SetLocalScale({3, 3, 3});
    // The local offset -10 becomes -30 under the scale of 3, and 10 in front of that is -20. The 4
    // units to the screen edge stay 4, not 12.
    ExpectNear(cam->ScreenToWorldPoint({800, 200, 10}), {0, 4, -20});
}

TEST_F(Camera, ZeroHeightScreenKeepsAspectFinite) {
    engine::Screen::SetResolution(0, 0);
    auto* cam = MakeCamera("cam", true);
    // Dividing 0 by 0 would give NaN and spread into every converted point, so the aspect falls
    // back to 1.
    EXPECT_FLOAT_EQ(cam->GetAspect(), 1.0f);
    const auto p = cam->WorldToScreenPoint({1, 1, 0});
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(Camera, StackKeepsOrderIgnoresDuplicatesAndDropsDestroyed) {
    auto* base = MakeCamera("base", true);
    auto* ui = MakeCamera("ui", false);
    auto* fx = MakeCamera("fx", false);
    ui->SetRenderType(engine::CameraRenderType::Overlay);
    base->AddToStack(ui);
    // Only ui was made an Overlay camera; fx is accepted without that call.
    base->AddToStack(fx);
    // A repeat neither adds a second entry nor moves ui behind fx. The camera itself and null are
    // ignored too.
    base->AddToStack(ui);
    base->AddToStack(base);
    base->AddToStack(nullptr);
    EXPECT_THAT(base->GetCameraStack(), ::testing::ElementsAre(ui, fx));
    engine::Object::DestroyImmediate(ui->GetGameObject());
    EXPECT_THAT(base->GetCameraStack(), ::testing::ElementsAre(fx));
    base->RemoveFromStack(fx);
    EXPECT_TRUE(base->GetCameraStack().empty());
}

TEST(Screen, OrientationFollowsSizeUntilSet) {
    engine::Screen::ResetForTests();
    EXPECT_EQ(engine::Screen::GetWidth(), 1280);
    EXPECT_EQ(engine::Screen::GetOrientation(), engine::ScreenOrientation::LandscapeLeft);
    engine::Screen::SetResolution(720, 1280);
    EXPECT_EQ(engine::Screen::GetOrientation(), engine::ScreenOrientation::Portrait);
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
    EXPECT_EQ(engine::Screen::GetOrientation(), engine::ScreenOrientation::LandscapeRight);
    // A negative width is clamped to 0 rather than stored.
    engine::Screen::SetResolution(-5, 10);
    EXPECT_EQ(engine::Screen::GetWidth(), 0);
    engine::Screen::ResetForTests();
}

TEST(SortingLayer, NamesIdsAndOrder) {
    engine::SortingLayer::ResetForTests();
    const int ground = engine::SortingLayer::Add("Ground");
    const int top = engine::SortingLayer::Add("Top");
    EXPECT_EQ(engine::SortingLayer::Add("Ground"), ground);
    EXPECT_NE(ground, 0);
    EXPECT_NE(ground, top);
    EXPECT_EQ(engine::SortingLayer::NameToID("Top"), top);
    // An unknown name answers 0, an id that Add does not give to Ground, so callers cannot use it
    // to detect a missing layer.
    EXPECT_EQ(engine::SortingLayer::NameToID("Missing"), 0);
    EXPECT_EQ(engine::SortingLayer::IDToName(ground), "Ground");
    EXPECT_EQ(engine::SortingLayer::IDToName(999), "");
    EXPECT_FALSE(engine::SortingLayer::IsValid(999));
    EXPECT_EQ(engine::SortingLayer::GetLayerValueFromID(0), 0);
    // The layer value follows the order of adding, and it is compared instead of the ids.
    EXPECT_LT(engine::SortingLayer::GetLayerValueFromID(ground), engine::SortingLayer::GetLayerValueFromID(top));
    const auto layers = engine::SortingLayer::GetLayers();
    // The built-in Default layer comes first, and the repeated Ground added nothing. The assertion
    // stops the test before an empty list is indexed.
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[0].name, "Default");
    engine::SortingLayer::ResetForTests();
}
