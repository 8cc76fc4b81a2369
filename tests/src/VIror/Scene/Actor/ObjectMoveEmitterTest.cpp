// Drifting copies: release timing and counts, life, per-frame drift, fades through property blocks,
// and a zero fade-in.
#include "VIror/Scene/Actor/ObjectMoveEmitter.h"

#include <gtest/gtest.h>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

using namespace engine;
using VIror::ObjectMoveEmitter;

namespace {

// Each test sets up an emitter under a common parent, lets frames pass at 60 a second and looks at
// the emitter's particle list, where the copies stand and the colour set on their renderers.
// Copies become children of the parent, beside the emitter.
class ObjectMoveEmitterTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // MoveScale is shared by all emitters, so it is set anew for each test; the expected drift
        // of 2 * 0.005 = 0.01 a frame depends on it.
        ObjectMoveEmitter::MoveScale = 0.005f;
        parent = GameObject::Create("parent");
        templ = GameObject::Create("cloud");
        // The renderer sits on a child, so a fade shows only if it reaches the renderers below the
        // copy's root.
        GameObject* child = GameObject::Create("shape", templ->GetTransform());
        child->AddComponent<MeshRenderer>();
        templ->SetActive(false);
    }
    ObjectMoveEmitter* Emitter() {
        GameObject* go = GameObject::Create("emitter", parent->GetTransform());
        go->GetTransform()->SetLocalPosition({2, 3, 0});
        auto* e = go->AddComponent<ObjectMoveEmitter>();
        e->_gameObjectList = {templ};
        return e;
    }
    // Right only while the parent holds a single emitter.
    int Copies() const { return parent->GetTransform()->GetChildCount() - 1; }  // less the emitter
    GameObject* parent = nullptr;
    GameObject* templ = nullptr;
};

TEST_F(ObjectMoveEmitterTest, DefaultsReleaseOneCopyAtOnceThenOneEveryTenToTwelveSeconds) {
    ObjectMoveEmitter* e = Emitter();
    Frames(1);
    ASSERT_EQ(e->_particleList.size(), 1u);
    EXPECT_EQ(Copies(), 1);
    const ObjectMoveEmitter::Particle& p = *e->_particleList[0];
    EXPECT_GE(p.lifeTime, 12);
    EXPECT_LE(p.lifeTime, 15);
    // The bound leaves room for one frame's time already taken off a delay of at least 10 s.
    EXPECT_GE(e->_delayTime, 10 - 1.0f / 60);
    GameObject* copy = p.gameObject.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsActiveSelf());
    // Beside the emitter, inside its rectangle.
    const Vector3 at = copy->GetTransform()->GetLocalPosition();
    // The copy has already drifted one step along x in the frame of its release, hence the added
    // moveSpeed.
    EXPECT_NEAR(at.x, 2 + p.moveSpeed, 0.5f + 1e-4f);
    EXPECT_NEAR(at.y, 3, 0.5f + 1e-4f);
    e->_particleList[0]->lifeTime = 100;  // kept alive to count the next release
    // 541 frames are about 9 s, short of the least delay of 10 s; the next 182 bring it to about
    // 12.05 s, past the longest.
    Frames(9 * 60);
    EXPECT_EQ(e->_particleList.size(), 1u);
    Frames(3 * 60 + 2);
    EXPECT_EQ(e->_particleList.size(), 2u);
}

TEST_F(ObjectMoveEmitterTest, CopiesDriftPerFrameFadeAndDieAtTheEndOfTheirLife) {
    ObjectMoveEmitter* e = Emitter();
    e->_moveSpeed = {2, 2};
    e->_lifeTime = {2, 2};  // below the fades: raised to 3 + 3
    e->_moveDir = {0, 2, 0};
    // Called by hand because the direction was set just above. Left at length 2, it would double
    // the drift to 0.02 a frame.
    e->Awake();  // made unit length
    Frames(1);
    ObjectMoveEmitter::Particle* p = e->_particleList.at(0).get();
    EXPECT_FLOAT_EQ(p->lifeTime, 6);
    EXPECT_FLOAT_EQ(p->moveSpeed, 0.01f);
    GameObject* copy = p->gameObject.Get();
    const float y0 = copy->GetTransform()->GetLocalPosition().y;
    // 90 frames in all make 1.5 s, half of the 3 s fade-in, so alpha is 0.5. At 4.5 s, 1.5 s of
    // the 3 s fade-out are left, which gives 0.5 again.
    Frames(89);  // age 1.5 s
    EXPECT_NEAR(copy->GetTransform()->GetLocalPosition().y - y0, 0.89f, 1e-3f);  // 0.01 a frame
    auto* r = copy->GetComponentInChildren<MeshRenderer>(true);
    MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    EXPECT_NEAR(block.GetColor("_Color").a, 0.5f, 0.01f);
    EXPECT_EQ(block.GetColor("_Color").r, 1);
    Frames(60 * 3);  // 4.5 s: fading out, half way
    r->GetPropertyBlock(block);
    EXPECT_NEAR(block.GetColor("_Color").a, 0.5f, 0.01f);
    // 390 frames are 6.5 s: the life of 6 s is over, and the next release is at least 10 s after
    // the first, so the list must be empty.
    Frames(60 * 2);  // past 6 s: destroyed and pooled
    EXPECT_TRUE(e->_particleList.empty());
    EXPECT_EQ(Copies(), 0);
}

TEST_F(ObjectMoveEmitterTest, ZeroFadeInShowsTheCopyAtOnce) {
    ObjectMoveEmitter* e = Emitter();
    e->_fadeInTime = 0;
    Frames(2);
    auto* r = e->_particleList.at(0)->gameObject->GetComponentInChildren<MeshRenderer>(true);
    MaterialPropertyBlock block;
    r->GetPropertyBlock(block);
    EXPECT_EQ(block.GetColor("_Color").a, 1);
}

TEST_F(ObjectMoveEmitterTest, CountsAndAnEmptyTemplateList) {
    ObjectMoveEmitter* e = Emitter();
    // The upper end of the count is left out: {1, 3} gives one or two copies, not three.
    e->_emitCount = {1, 3};
    e->_emitTime = {0, 0};  // a release every frame
    bool sawTwo = false;
    for (int i = 0; i < 40; ++i) {
        // No copy dies within these 40 frames, as a life lasts at least 12 s, so the growth of the
        // list is exactly what the frame released.
        const size_t before = e->_particleList.size();
        Frames(1);
        const size_t made = e->_particleList.size() - before;
        EXPECT_TRUE(made == 1 || made == 2) << made;
        sawTwo = sawTwo || made == 2;
    }
    EXPECT_TRUE(sawTwo);
    ObjectMoveEmitter* idle = Emitter();
    idle->_gameObjectList.clear();
    Frames(3);
    EXPECT_TRUE(idle->_particleList.empty());
    // Without a template no delay is drawn either.
    EXPECT_EQ(idle->_delayTime, 0);
}

}  // namespace
