/*
 * The renderer draws a sprite through a MeshFilter and a MeshRenderer. Renderers of one sprite
 * share a mesh held in a counted record, and a flipped renderer shows a copy of its own. Flips and
 * material changes only mark the renderer and wait for the scheduler's pass, while a new sprite
 * takes effect at once. Assigned materials are never shown directly: the renderer takes an
 * instance from a pool kept per shader and gives it back later. Records and pools are static, so
 * renderers must be destroyed before the counts can fall.
 */
#include "VIror/Render/URPSpriteRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "VIror/Base/Scheduler.h"
#include "common/EngineFixture.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/LogCapture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"

using namespace engine;
using VIror::URPSpriteRenderer;

class URPSpriteRendererTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Dropping the scheduler also drops registrations left by earlier tests, so Count and Pass
        // concern only the renderers made here.
        VIror::Scheduler::DestoryInstance();
        texture = std::make_unique<Texture2D>(8, 8);
        // At 2 pixels per unit this sprite is 2 x 1 units with its pivot a quarter of the way
        // across. The off-centre pivot shows whether a flip mirrors about the pivot or about the
        // middle. The second sprite is 2 x 2 units and centred.
        a = MakeSprite(Rect{0, 0, 4, 2}, {0.25f, 0.5f});
        b = MakeSprite(Rect{4, 4, 4, 4}, {0.5f, 0.5f});
    }
    void TearDown() override {
        VIror::Scheduler::DestoryInstance();
        EngineTest::TearDown();
    }
    Sprite* MakeSprite(Rect rect, Vector2 pivot) {
        // Each sprite is held by its own pointer, so the raw pointers handed out stay valid when
        // the vector grows.
        sprites.push_back(std::make_unique<Sprite>("s", rect, pivot, 2.0f));
        sprites.back()->SetTexture(texture.get());
        return sprites.back().get();
    }
    URPSpriteRenderer* Make(Sprite* sprite) {
        GameObject* go = GameObject::Create("u");
        go->SetActive(false);  // documents set fields before the object wakes
        auto* r = go->AddComponent<URPSpriteRenderer>();
        r->SetSprite(sprite);
        go->SetActive(true);
        return r;
    }
    // Runs the scheduler's step directly, so a test decides exactly when marked changes are
    // applied, without running a frame.
    static void Pass() { VIror::Scheduler::Instance()->Update(); }
    static Mesh* Shown(URPSpriteRenderer* r) { return r->GetMeshFilter()->GetSharedMesh(); }

    std::unique_ptr<Texture2D> texture;
    std::vector<std::unique_ptr<Sprite>> sprites;
    Sprite* a = nullptr;
    Sprite* b = nullptr;
};

TEST_F(URPSpriteRendererTest, RenderersOfOneSpriteShareOneCountedMesh) {
    URPSpriteRenderer* first = Make(a);
    URPSpriteRenderer* second = Make(a);
    ASSERT_NE(URPSpriteRenderer::FindRefMesh(a), nullptr);
    EXPECT_EQ(URPSpriteRenderer::FindRefMesh(a)->count, 2);
    Mesh* mesh = Shown(first);
    EXPECT_EQ(Shown(second), mesh);
    EXPECT_EQ(mesh->GetName(), "URPSprite");
    EXPECT_EQ(static_cast<unsigned>(mesh->GetHideFlags()), 20u);
    EXPECT_TRUE(mesh->IsDynamic());
    EXPECT_EQ(mesh->GetVertices().size(), 4u);
    // Both triangles share the diagonal from vertex 0 to vertex 3.
    EXPECT_EQ(mesh->GetTriangles(0), (std::vector<int>{0, 1, 3, 0, 3, 2}));
    EXPECT_EQ(static_cast<unsigned>(first->GetMeshRenderer()->GetHideFlags()), 2u);
    EXPECT_EQ(first->GetMeshRenderer()->GetShadowCastingMode(), ShadowCastingMode::Off);

    // Flips and UpdateAll leave the claim count alone.
    first->SetFlipX(true);
    Pass();
    first->UpdateAll();
    EXPECT_EQ(URPSpriteRenderer::FindRefMesh(a)->count, 2);

    // The reference turns false once the mesh is destroyed, so the end of its life can be checked
    // without reading through the raw pointer.
    Ref<Mesh> held(mesh);
    Object::DestroyImmediate(first->GetGameObject());
    EXPECT_TRUE(held) << "one renderer still shows it";
    EXPECT_EQ(URPSpriteRenderer::FindRefMesh(a)->count, 1);
    Object::DestroyImmediate(second->GetGameObject());
    EXPECT_FALSE(held) << "the last claim destroys the mesh";
    EXPECT_EQ(URPSpriteRenderer::FindRefMesh(a), nullptr);
    EXPECT_EQ(URPSpriteRenderer::RefMeshCount(), 0);
}

TEST_F(URPSpriteRendererTest, FlipsApplyInTheNextPassAndCoalesce) {
    URPSpriteRenderer* r = Make(a);
    Mesh* shared = Shown(r);
    r->SetFlipX(true);
    EXPECT_EQ(Shown(r), shared) << "not before the scheduler's pass";
    // Taken after the first flip, so the count already includes this renderer's registration and
    // any further one would show.
    const int before = VIror::Scheduler::Instance()->Count();
    r->SetFlipY(true);
    r->SetSharedMaterial(nullptr);  // unchanged: no mark
    EXPECT_EQ(VIror::Scheduler::Instance()->Count(), before) << "one registration for all changes";
    Pass();
    Mesh* copy = Shown(r);
    ASSERT_NE(copy, shared);
    EXPECT_EQ(copy->GetName(), "URPSprite(Copy)");
    // Sprite a: 2 x 1 units, its bounds from x -0.5 to 1.5 around the pivot at a quarter of its width:
    // the mirror point is (-0.5 + 2 * 1 / 4, -0.5 + 1 * 1 / 2) = (0, 0). Vertex 0 (top-left,
    // (-0.5, 0.5)) mirrors to (0.5, -0.5), vertex 3 (bottom-right, (1.5, -0.5)) to (-1.5, 0.5).
    EXPECT_FLOAT_EQ(copy->GetVertices()[0].x, 0.5f);
    EXPECT_FLOAT_EQ(copy->GetVertices()[3].x, -1.5f);
    EXPECT_FLOAT_EQ(copy->GetVertices()[3].y, 0.5f);
    EXPECT_FLOAT_EQ(copy->GetVertices()[0].y, -0.5f);
    // A flip moves the vertices and leaves the texture coordinates as they were.
    EXPECT_EQ(copy->GetUV(), shared->GetUV());

    r->SetFlipX(false);
    r->SetFlipY(false);
    Pass();
    // The copy is not thrown away here, which is why flipping again below gives the same pointer.
    EXPECT_EQ(Shown(r), shared) << "no flip shows the shared mesh again";
    r->SetFlipX(true);
    Pass();
    EXPECT_EQ(Shown(r), copy) << "the same copy is reused";

    // True then false in one frame: one pass, which shows the shared mesh.
    r->SetFlipX(false);
    r->SetFlipX(true);
    r->SetFlipX(false);
    Pass();
    EXPECT_EQ(Shown(r), shared);
    EXPECT_FALSE(r->IsMeshDirty());
}

TEST_F(URPSpriteRendererTest, SettingTheSpriteRebuildsAtOnceAndNullReleasesTheClaim) {
    URPSpriteRenderer* r = Make(a);
    Material assigned(Shader::Find(Shader::DefaultSpriteName));
    r->SetSharedMaterial(&assigned);
    // The flip and the material are applied first, so that the sprite change has both a mesh copy
    // and a material instance to update.
    r->SetFlipX(true);
    Pass();
    r->SetSprite(b);
    EXPECT_EQ(URPSpriteRenderer::FindRefMesh(a), nullptr) << "the old claim went back";
    EXPECT_EQ(URPSpriteRenderer::FindRefMesh(b)->count, 1);
    // Sprite b is centred and 2 units wide, so its top-left x of -1 mirrors to 1. No pass runs
    // between setting the sprite and this check.
    EXPECT_FLOAT_EQ(Shown(r)->GetVertices()[0].x, 1.0f) << "the copy is rebuilt from the new sprite at once";
    EXPECT_EQ(r->GetMaterialInstance()->GetMainTexture(), texture.get());

    // Without a sprite the claim and the mesh go, but the material instance stays and falls back
    // to the white texture.
    r->SetSprite(nullptr);
    EXPECT_EQ(URPSpriteRenderer::RefMeshCount(), 0);
    EXPECT_EQ(Shown(r), nullptr);
    EXPECT_EQ(r->GetMaterialInstance()->GetMainTexture(), Texture2D::GetWhiteTexture());
}

TEST_F(URPSpriteRendererTest, MaterialInstancesComeFromAPoolPerShader) {
    Shader* shader = Shader::Find(Shader::DefaultSpriteName);
    Material assigned(shader);
    assigned.SetMainColor({1, 0, 0, 1});
    assigned.EnableKeyword("GLOW");
    URPSpriteRenderer* r = Make(a);
    r->SetSharedMaterial(&assigned);
    EXPECT_EQ(r->GetMeshRenderer()->GetSharedMaterial(), nullptr) << "applied in the next pass";
    Pass();
    Material* instance = r->GetMaterialInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, &assigned);
    EXPECT_EQ(r->GetMeshRenderer()->GetSharedMaterial(), instance);
    // Colour and keywords are copied from the assigned material, while the texture comes from the
    // sprite.
    EXPECT_EQ(instance->GetMainColor(), Color(1, 0, 0, 1));
    EXPECT_TRUE(instance->IsKeywordEnabled("GLOW"));
    EXPECT_EQ(instance->GetMainTexture(), texture.get());

    // The copy that `material` hands out changes nothing on screen.
    Material* copy = r->GetMaterial();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &assigned);
    copy->SetMainColor({0, 0, 1, 1});
    EXPECT_EQ(instance->GetMainColor(), Color(1, 0, 0, 1));

    // Swapping back and forth reuses the pooled instance.
    Material other(shader);
    r->SetSharedMaterial(&other);
    Pass();
    // Both materials use one shader and so one pool. The old instance has to go back before the
    // next is taken: in the other order the pool would be empty and a second instance would be
    // made.
    EXPECT_EQ(r->GetMaterialInstance(), instance) << "returned, then handed out again";
    Object::DestroyImmediate(r->GetGameObject());
    // Exactly one spare shows that the two materials were served by a single instance.
    EXPECT_EQ(URPSpriteRenderer::SpareMaterialCount(shader), 1);

    LogCapture log;
    // No instance was ever taken for this shader, so the release is refused with a log entry, and
    // the stray material does not become a spare.
    Material stray(Shader::Register("Test/NeverPooled"));
    URPSpriteRenderer::ReleaseMaterial(&stray);
    EXPECT_TRUE(log.Contains("ReleaseMaterial Error"));
    EXPECT_EQ(URPSpriteRenderer::SpareMaterialCount(stray.GetShader()), 0);
}

TEST_F(URPSpriteRendererTest, AMaterialWithoutShaderLeavesTheRendererWithoutMaterialAndLogsOnce) {
    Material broken(nullptr);
    URPSpriteRenderer* r = Make(a);
    LogCapture log;
    r->SetSharedMaterial(&broken);
    Pass();
    // This makes a second attempt with the same broken material, and the error count must stay at
    // one.
    r->UpdateAll();
    EXPECT_EQ(r->GetMaterialInstance(), nullptr);
    EXPECT_EQ(r->GetMeshRenderer()->GetSharedMaterial(), nullptr);
    EXPECT_TRUE(log.Contains("has no shader"));
    EXPECT_EQ(log.Count(LogType::Error), 1u);
}

TEST_F(URPSpriteRendererTest, EnablingAgainAppliesChangesMadeWhileDisabled) {
    URPSpriteRenderer* r = Make(a);
    Mesh* shared = Shown(r);
    // The flip is marked but not yet applied when the renderer is disabled. The mark has to
    // survive that, or enabling would show the old state.
    r->SetFlipX(true);
    r->SetEnabled(false);
    EXPECT_FALSE(r->GetMeshRenderer()->IsEnabled());
    Pass();
    EXPECT_EQ(Shown(r), shared) << "a disabled renderer is not in the pass";
    r->SetEnabled(true);
    EXPECT_TRUE(r->GetMeshRenderer()->IsEnabled());
    Pass();
    EXPECT_NE(Shown(r), shared) << "the pending flip is applied";
}

TEST_F(URPSpriteRendererTest, RecordsAreKeyedByInstanceIdSoAReusedAddressInheritsNothing) {
    URPSpriteRenderer* r = Make(a);
    // Kept only for comparison with the new renderer's mesh.
    const Mesh* mesh = Shown(r);
    // The sprite goes (its renderer still claims the record), and a new sprite is made, possibly at
    // the same address: it gets a record of its own.
    sprites.erase(sprites.begin());
    Sprite* fresh = MakeSprite(Rect{0, 0, 8, 8}, {0.5f, 0.5f});
    URPSpriteRenderer* other = Make(fresh);
    EXPECT_NE(Shown(other), mesh);
    EXPECT_EQ(URPSpriteRenderer::FindRefMesh(fresh)->count, 1);
    // One record belongs to the sprite that is gone and one to the new sprite. If the records were
    // keyed by address, the two could fall together.
    EXPECT_EQ(URPSpriteRenderer::RefMeshCount(), 2);
    Object::DestroyImmediate(r->GetGameObject());
    EXPECT_EQ(URPSpriteRenderer::RefMeshCount(), 1) << "the gone sprite's record is released by its mesh";
}

TEST_F(URPSpriteRendererTest, AZeroSizedRectangleMirrorsAboutTheBoundsMinimum) {
    // The mirror point divides the pivot by the rectangle's width, which would be 0 / 0 here and
    // spread NaN into each vertex. With the bounds minimum used instead, x is 0 and mirrors to 0.
    Sprite* flat = MakeSprite(Rect{0, 0, 0, 4}, {0.5f, 0.5f});
    URPSpriteRenderer* r = Make(flat);
    r->SetFlipX(true);
    r->SetFlipY(true);
    Pass();
    for (const Vector3& v : Shown(r)->GetVertices()) {
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
        EXPECT_FLOAT_EQ(v.x, 0.0f);
    }
}
