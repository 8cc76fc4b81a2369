// The software rasteriser, drawn through cameras into small frames and compared with golden PNGs.
#include "engine/render/Rasterizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/EngineFixture.h"
#include "common/GoldenImage.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/BandWorkers.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light2D.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Screen.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// A 4 x 4 texture: the left half red, the right half green, its top row blue, so flips show.
std::unique_ptr<Texture2D> MarkedTexture() {
    auto t = std::make_unique<Texture2D>(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, y == 3 ? Color(0, 0, 1) : x < 2 ? Color(1, 0, 0) : Color(0, 1, 0));
    t->Apply();
    return t;
}

class RasterizerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SortingLayer::ResetForTests();
        Screen::SetResolution(64, 48);
        GameObject* go = GameObject::Create("camera");
        go->GetTransform()->SetPosition({0, 0, -10});
        camera = go->AddComponent<Camera>();
        camera->SetOrthographicSize(1.5f);  // 4 x 3 world units over 64 x 48 pixels: 16 pixels a unit
        camera->SetBackgroundColor({0.1f, 0.1f, 0.1f, 1});
        texture = MarkedTexture();
    }
    void TearDown() override {
        EngineTest::TearDown();
        SortingLayer::ResetForTests();
        Screen::ResetForTests();
        BandWorkers::SetThreadCount(0);
    }
    // A sprite of the whole texture, 1 x 1 world units (4 pixels a unit), pivot at its centre.
    Sprite* MakeSprite(Texture2D* t = nullptr) {
        sprites.push_back(std::make_unique<Sprite>("s", Rect{0, 0, 4, 4}, Vector2{0.5f, 0.5f}, 4.0f));
        sprites.back()->SetTexture(t ? t : texture.get());
        return sprites.back().get();
    }
    SpriteRenderer* Place(Sprite* s, Vector3 at, int order = 0, Color color = Color::White()) {
        GameObject* go = GameObject::Create("sprite");
        go->GetTransform()->SetPosition(at);
        auto* r = go->AddComponent<SpriteRenderer>();
        r->SetSprite(s);
        r->SetSortingOrder(order);
        r->SetColor(color);
        return r;
    }
    Frame Draw() {
        Frame f;
        f.Resize(Screen::GetWidth(), Screen::GetHeight());
        Rasterizer::DrawCamera(*camera, f);
        return f;
    }
    static const std::uint8_t* Pixel(const Frame& f, int x, int y) { return f.Row(y) + x * 4; }

    Camera* camera = nullptr;
    std::unique_ptr<Texture2D> texture;
    std::vector<std::unique_ptr<Sprite>> sprites;
};

TEST_F(RasterizerTest, SortsByLayerThenOrderThenSortAxisThenCreation) {
    const int front = SortingLayer::Add("Front");
    Sprite* s = MakeSprite();
    // Created first but on the later layer: drawn last, over everything.
    Place(s, {0.4f, 0.3f, 0})->SetSortingLayerID(front);
    Place(s, {-0.4f, 0, 0}, 2, {1, 1, 1, 0.5f});   // order 2 over order 1
    Place(s, {0, -0.3f, 0}, 1);
    Place(s, {-1.2f, 0.5f, 5}, 0, {0.5f, 0.5f, 1});  // ties: farther along z first ...
    Place(s, {-1.0f, 0.3f, 0}, 0);                  // ... so this one covers it
    Place(s, {1.2f, -0.5f, 0}, 0, {1, 1, 0});        // same key as the next: creation order
    Place(s, {1.0f, -0.7f, 0}, 0, {0, 1, 1});
    EXPECT_TRUE(testing_support::MatchesGolden(Draw(), "engine/render/golden/sorting.png"));
}

TEST_F(RasterizerTest, FlipsMirrorAboutThePivot) {
    Sprite* s = MakeSprite();
    Place(s, {-1.2f, 0, 0});
    Place(s, {-0.4f, 0, 0})->SetFlipX(true);
    Place(s, {0.4f, 0, 0})->SetFlipY(true);
    auto* both = Place(s, {1.2f, 0, 0});
    both->SetFlipX(true);
    both->SetFlipY(true);
    const Frame f = Draw();
    EXPECT_TRUE(testing_support::MatchesGolden(f, "engine/render/golden/flips.png"));
    // The plain sprite: red at the left, blue on top; flipped in x: green at the left.
    const int row = 24 + 2;  // below the centre, outside the blue top row
    EXPECT_GT(Pixel(f, 32 - 19 - 6, row)[0], 200);
    EXPECT_GT(Pixel(f, 32 - 6 - 6, row)[1], 200);
}

TEST_F(RasterizerTest, MaterialSwapChangesTheMeshRenderersLook) {
    auto mesh = std::make_unique<Mesh>();
    const std::vector<Vector3> v = {{-1, 1, 0}, {1, 1, 0}, {-1, -1, 0}, {1, -1, 0}};
    const std::vector<Vector2> uv = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    mesh->SetVertices(v);
    mesh->SetUVs(0, uv);
    mesh->SetTriangles(std::vector<int>{0, 1, 3, 0, 3, 2});
    GameObject* go = GameObject::Create("mesh");
    go->AddComponent<MeshFilter>()->SetSharedMesh(mesh.get());
    auto* r = go->AddComponent<MeshRenderer>();
    Material tinted(Shader::Find(Shader::DefaultSpriteName));
    tinted.SetMainTexture(texture.get());
    tinted.SetMainColor({1, 1, 1, 0.5f});
    r->SetSharedMaterial(&tinted);
    const Frame before = Draw();
    Material other(Shader::Find(Shader::DefaultSpriteName));  // no texture: white
    other.SetMainColor({1, 0.5f, 0, 1});
    r->SetSharedMaterial(&other);
    const Frame after = Draw();
    EXPECT_TRUE(testing_support::MatchesGolden(before, "engine/render/golden/material-before.png"));
    EXPECT_TRUE(testing_support::MatchesGolden(after, "engine/render/golden/material-after.png"));
    EXPECT_EQ(Pixel(after, 32, 24)[0], 255);
    EXPECT_EQ(Pixel(after, 32, 24)[1], 128);
}

TEST_F(RasterizerTest, LitSpriteSumsGlobalAndPointLights) {
    Material lit(Shader::Find(Shader::DefaultSpriteLitName));
    Sprite* white = MakeSprite(Texture2D::GetWhiteTexture());
    auto* r = Place(white, {0, 0, 0});
    r->GetTransform()->SetLocalScale({3.5f, 2.5f, 1});
    r->SetSharedMaterial(&lit);
    auto* global = GameObject::Create("global")->AddComponent<Light2D>();
    global->SetLightType(Light2DType::Global);
    global->SetColor({0.2f, 0.2f, 0.4f});
    auto* point = GameObject::Create("point")->AddComponent<Light2D>();
    point->GetTransform()->SetPosition({0.5f, 0.2f, 0});
    point->SetColor({1, 0.8f, 0.4f});
    point->SetIntensity(0.8f);
    point->SetPointLightInnerRadius(0.2f);
    point->SetPointLightOuterRadius(1.0f);
    const Frame f = Draw();
    EXPECT_TRUE(testing_support::MatchesGolden(f, "engine/render/golden/lit.png"));
    // Far from the point light only the global light is left.
    EXPECT_NEAR(Pixel(f, 6, 40)[0], 51, 1);
    EXPECT_NEAR(Pixel(f, 6, 40)[2], 102, 1);
}

TEST_F(RasterizerTest, LineBandsOfWidthAndColour) {
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->SetPositions({{-1.6f, -1.0f, 0}, {0, 0.8f, 0}, {1.6f, -1.0f, 0}});
    line->SetStartWidth(0.1f);
    line->SetEndWidth(0.4f);
    line->SetStartColor({1, 0, 0, 1});
    line->SetEndColor({0, 0, 1, 1});
    EXPECT_TRUE(testing_support::MatchesGolden(Draw(), "engine/render/golden/line.png"));
}

// A texture of a red and a green half along a horizontal line 4 units long and half a unit wide:
// stretched it spans the segment once, tiled it repeats once per width (every 8 pixels here).
TEST_F(RasterizerTest, LineTextureStretchesOrTilesAlongTheLine) {
    Material material(Shader::Find("Engine/Sprite-Default"));
    material.SetMainTexture(texture.get());
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->SetSharedMaterial(&material);
    line->SetPositions({{-2, 0, 0}, {2, 0, 0}});
    line->SetStartWidth(0.5f);
    line->SetEndWidth(0.5f);
    auto red = [&](const Frame& f, int x) { return Pixel(f, x, 24)[0] > 200 && Pixel(f, x, 24)[1] < 50; };
    const Frame stretched = Draw();
    for (int x : {2, 6, 10, 14, 30}) EXPECT_TRUE(red(stretched, x)) << x;
    EXPECT_FALSE(red(stretched, 40));
    line->SetTextureMode(LineTextureMode::Tile);
    const Frame tiled = Draw();
    for (int x : {2, 10, 34, 58}) EXPECT_TRUE(red(tiled, x)) << x;
    for (int x : {6, 14, 38, 62}) EXPECT_FALSE(red(tiled, x)) << x;
}

// Two triangles of a quad share the diagonal: a half-transparent quad must blend every pixel
// exactly once, or the diagonal shows.
TEST_F(RasterizerTest, SharedEdgesBlendOnce) {
    for (float angle : {0.0f, 17.0f, 45.0f}) {
        Engine::Shutdown();
        SetUp();
        auto* r = Place(MakeSprite(Texture2D::GetWhiteTexture()), {0.05f, 0.03f, 0}, 0, {1, 1, 1, 0.5f});
        r->GetTransform()->SetLocalScale({2.3f, 1.7f, 1});
        r->GetTransform()->SetEulerAngles({0, 0, angle});
        const Frame f = Draw();
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const int red = Pixel(f, x, y)[0];
                ASSERT_TRUE(red == 26 || red == 141) << "angle " << angle << " pixel " << x << "," << y << ": " << red;
            }
    }
}

TEST_F(RasterizerTest, SameFrameForAnyThreadCount) {
    Screen::SetResolution(200, 150);
    camera->SetOrthographicSize(3);
    Sprite* s = MakeSprite();
    std::uint32_t seed = 7;
    auto next = [&] { return static_cast<float>(static_cast<double>(seed = seed * 1664525u + 1013904223u) / 4294967296.0); };
    for (int i = 0; i < 300; ++i) {
        auto* r = Place(s, {next() * 8 - 4, next() * 6 - 3, 0}, static_cast<int>(next() * 4), {1, next(), next(), next()});
        r->GetTransform()->SetEulerAngles({0, 0, next() * 360});
        r->GetTransform()->SetLocalScale({0.5f + next(), 0.5f + next(), 1});
    }
    BandWorkers::SetThreadCount(1);
    const Frame one = Draw();
    for (int n : {2, 3, 8}) {
        BandWorkers::SetThreadCount(n);
        const Frame many = Draw();
        ASSERT_EQ(one.rgba, many.rgba) << n << " threads";
    }
}

// A camera moved onto the sprites' plane (z = 0), or past them, still shows them: orthographic 2D
// cameras clip nothing by depth.
TEST_F(RasterizerTest, DepthClipsNothing) {
    Sprite* s = MakeSprite(Texture2D::GetWhiteTexture());
    Place(s, {-0.6f, 0, 0}, 0, {1, 0, 0});
    Place(s, {0.6f, 0, -20}, 0, {0, 0, 1});
    for (float z : {0.0f, -10.0f, 5.0f}) {
        camera->GetTransform()->SetPosition({0, 0, z});
        const Frame f = Draw();
        EXPECT_EQ(Pixel(f, 22, 24)[0], 255) << "camera at z " << z;
        EXPECT_EQ(Pixel(f, 42, 24)[2], 255) << "camera at z " << z;
    }
}

// A renderer whose bounds the camera does not see is never asked for its triangles.
class CountingRenderer : public Renderer {
public:
    Bounds bounds;
    mutable int draws = 0;
    Bounds GetBounds() const override { return bounds; }
    void Draw(DrawList&) const override { ++draws; }
};

TEST_F(RasterizerTest, RenderersOutsideTheViewAreRejectedByTheirBounds) {
    auto* inside = GameObject::Create("in")->AddComponent<CountingRenderer>();
    inside->bounds = Bounds({1.9f, 0, 0}, {0.4f, 0.4f, 0});
    auto* outside = GameObject::Create("out")->AddComponent<CountingRenderer>();
    outside->bounds = Bounds({2.3f, 0, 0}, {0.4f, 0.4f, 0});
    auto* disabled = GameObject::Create("off")->AddComponent<CountingRenderer>();
    disabled->SetEnabled(false);
    Draw();
    EXPECT_EQ(inside->draws, 1);
    EXPECT_EQ(outside->draws, 0);
    EXPECT_EQ(disabled->draws, 0);
}

TEST_F(RasterizerTest, OverlayCamerasDrawOverTheirBaseWithoutClearing) {
    Sprite* s = MakeSprite(Texture2D::GetWhiteTexture());
    Place(s, {-0.5f, 0, 0}, 0, {1, 0, 0});
    auto* top = Place(s, {0.5f, 0, 0}, 0, {0, 0, 1});
    top->GetGameObject()->SetLayer(5);
    camera->SetCullingMask(~(1 << 5));
    GameObject* go = GameObject::Create("overlay");
    go->GetTransform()->SetPosition({0, 0, -10});
    auto* overlay = go->AddComponent<Camera>();
    overlay->SetOrthographicSize(1.5f);
    overlay->SetRenderType(CameraRenderType::Overlay);
    overlay->SetCullingMask(1 << 5);
    const Frame alone = Draw();
    EXPECT_EQ(Pixel(alone, 40, 26)[2], 26);  // background: the blue sprite is not on the base camera
    camera->AddToStack(overlay);
    const Frame stacked = Draw();
    EXPECT_EQ(Pixel(stacked, 40, 26)[2], 255);
    EXPECT_EQ(Pixel(stacked, 24, 26)[0], 255);  // the base camera's sprite is still there
}

}  // namespace
