// The animated skeleton component: posed and drawn through a camera (golden frame), the reduced
// update while no camera sees it, material overrides, and no allocation per frame once warm.
#include "engine/skeleton/SkeletonAnimation.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/FigureSkeleton.h"
#include "common/AllocationCounter.h"
#include "common/EngineFixture.h"
#include "common/GoldenImage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BandWorkers.h"
#include "engine/render/Camera.h"
#include "engine/render/Frame.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonRenderer.h"

using namespace engine;

namespace {

// Gives each test a small screen, one camera and the figure's asset with a texture of plain
// colours, so that drawn parts can be told apart.
class SkeletonAnimationTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SortingLayer::ResetForTests();
        Screen::SetResolution(64, 48);
        GameObject* go = GameObject::Create("camera");
        go->GetTransform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        // Half the view's height is 1.5 units, so 48 pixels cover 3 units. The 64 pixels of width
        // then show 4 units, x from -2 to 2, which is why a figure at x = 100 is out of sight.
        camera->SetOrthographicSize(1.5f);  // 16 pixels a unit
        camera->SetBackgroundColor({0.1f, 0.1f, 0.1f, 1});
        // Quadrants of the atlas: body white, arm green, hat blue, second hat yellow.
        texture = std::make_unique<Texture2D>(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                texture->SetPixel(x, y, y < 8 ? (x < 8 ? Color(1, 1, 1) : Color(0, 1, 0)) : (x < 8 ? Color(0, 0, 1) : Color(1, 1, 0)));
        texture->Apply();
        asset = skeleton_test::Figure();
        asset->GetAtlasMaterial(0)->SetMainTexture(texture.get());
    }
    void TearDown() override {
        EngineTest::TearDown();
        SortingLayer::ResetForTests();
        Screen::ResetForTests();
        BandWorkers::SetThreadCount(0);
    }
    // Skin, animation and asset are set before Initialize, which builds the skeleton and its state
    // from them. Callers can therefore use both at once, without running a frame first.
    SkeletonAnimation* Place(Vector3 at, const char* animation, const char* skin = "") {
        GameObject* go = GameObject::Create("figure");
        go->GetTransform()->SetPosition(at);
        go->GetTransform()->SetLocalScale({0.1f, 0.1f, 1});
        auto* a = go->AddComponent<SkeletonAnimation>();
        a->SetInitialSkinName(skin);
        a->SetAnimationName(animation);
        a->SetSkeletonDataAsset(asset.get());
        a->Initialize(true);
        return a;
    }
    // Draws straight into a frame of its own, at the screen's size, so the picture shows the state
    // at the moment of the call.
    Frame Draw() {
        Frame f;
        f.Resize(Screen::GetWidth(), Screen::GetHeight());
        Rasterizer::DrawCamera(*camera, f);
        return f;
    }
    Camera* camera = nullptr;
    // Declared before the asset and so destroyed after it, because the asset's atlas material
    // points at this texture.
    std::unique_ptr<Texture2D> texture;
    std::unique_ptr<SkeletonDataAsset> asset;
};

TEST_F(SkeletonAnimationTest, PosedFiguresDrawAsTexturedTintedQuads) {
    SkeletonAnimation* plain = Place({-1, -0.9f, 0}, "idle", "red");
    SkeletonAnimation* mirrored = Place({1, -0.9f, 0}, "idle", "blue");
    mirrored->GetSkeleton()->scaleX = -1;
    // At 60 frames a second this is 0.5 s, and idle turns the body by 90 degrees in 1 s.
    Frames(30);  // half of idle: the body turned 45 degrees
    EXPECT_NEAR(plain->GetSkeleton()->FindBone("body")->rotation, 45, 1.0f);
    // Three quads of four vertices each.
    EXPECT_EQ(plain->GetRenderer()->GetMesh().GetVertices().size(), 12u);  // body, arm, hat
    EXPECT_TRUE(testing_support::MatchesGolden(Draw(), "engine/skeleton/golden/figures.png"));
}

TEST_F(SkeletonAnimationTest, InvisibleSkeletonOnlyAdvancesItsStateUntilSeen) {
    SkeletonAnimation* a = Place({100, 0, 0}, "idle");
    a->SetUpdateWhenInvisible(SkeletonUpdateMode::AnimationStateOnly);
    int events = 0;
    a->GetAnimationState()->Event.Add([&](TrackEntry&, const SkeletonEvent&) { ++events; });
    // 40 / 60 is about 0.67 s, past the event at 0.5 s but short of idle's end, so it fires once.
    Frames(40);
    EXPECT_EQ(a->GetUpdateMode(), SkeletonUpdateMode::AnimationStateOnly);
    EXPECT_EQ(events, 1);  // the state ran: idle's event at 0.5 s fired
    EXPECT_NEAR(a->GetAnimationState()->GetCurrent(0)->GetTrackTime(), 40.0f / 60, 1e-3f);
    EXPECT_NEAR(a->GetSkeleton()->FindBone("body")->rotation, 0, 1e-4f);  // never posed
    a->GetTransform()->SetPosition({0, 0, 0});
    // One frame in view is enough both to switch the mode and to pose. The pose uses the time
    // gathered while unseen: 90 * 41 / 60 = 61.5 degrees, not a start from zero.
    Frames(1);
    EXPECT_EQ(a->GetUpdateMode(), SkeletonUpdateMode::FullUpdate);
    EXPECT_NEAR(a->GetSkeleton()->FindBone("body")->rotation, 90.0f * 41 / 60, 0.5f);
    // A skeleton left in full mode updates wherever it is.
    SkeletonAnimation* b = Place({100, 0, 0}, "idle");
    Frames(30);
    EXPECT_EQ(b->GetUpdateMode(), SkeletonUpdateMode::FullUpdate);
    // After 30 frames the body should be near 45 degrees, though no camera sees it.
    EXPECT_GT(b->GetSkeleton()->FindBone("body")->rotation, 40);
}

TEST_F(SkeletonAnimationTest, MaterialOverrideAndLocalUpdateCallback) {
    SkeletonAnimation* a = Place({0, 0, 0}, "walk", "red");
    int locals = 0;
    const int token = a->UpdateLocal.Add([&](SkeletonAnimation& s) {
        ++locals;
        EXPECT_EQ(&s, a);
    });
    Frames(3);
    EXPECT_EQ(locals, 3);
    a->UpdateLocal.Remove(token);
    Material swap(Shader::Find(Shader::SkeletonLitName));
    a->CustomMaterialOverride()[asset->GetAtlasMaterial(0)] = &swap;
    Frames(1);
    // Still 3 after another frame, so the removed listener was not called.
    EXPECT_EQ(locals, 3);
    EXPECT_EQ(a->GetRenderer()->GetSharedMaterial(), &swap);
    // The map holds a pointer to a local material, while the component lives on until TearDown, so
    // the entry must go before the test ends.
    a->CustomMaterialOverride().clear();
    Frames(1);
    EXPECT_EQ(a->GetRenderer()->GetSharedMaterial(), asset->GetAtlasMaterial(0));
}

TEST_F(SkeletonAnimationTest, PlayingSkeletonAllocatesNothingOnceWarm) {
    SkeletonAnimation* a = Place({0, 0, 0}, "walk", "red");  // keys every timeline kind
    a->GetAnimationState()->SetAnimation(1, "jump", true);   // fires events each pass
    int events = 0;
    a->GetAnimationState()->Event.Add([&](TrackEntry&, const SkeletonEvent&) { ++events; });
    // Four seconds of play let the buffers grow to their full size before counting starts. The
    // component's two steps are called directly, which keeps the rest of the engine's frame out of
    // the count.
    for (int i = 0; i < 240; ++i) {
        a->Advance(1.0f / 60);
        a->FinishFrame();
    }
    const long before = testing_support::AllocationsOnThisThread();
    for (int i = 0; i < 240; ++i) {
        a->Advance(1.0f / 60);
        a->FinishFrame();
    }
    EXPECT_EQ(testing_support::AllocationsOnThisThread() - before, 0);
    // Shows that the state really played and did not save allocations by doing nothing. Both loops
    // make 480 / 60 = 8 s, about sixteen passes of the 0.5 s jump with one event each; 14 leaves
    // room for rounding.
    EXPECT_GE(events, 14);
}

}  // namespace
