/*
 * Compares the world matrices a transform keeps with ones multiplied afresh from local values,
 * after changes at each level of a parent chain. Every case first reads the lowest transform's
 * matrices so that a kept copy exists, applies one change, and reads again. The world version is
 * watched alongside: it has to differ after a change that reaches the transform and stay equal
 * otherwise.
 */
#include "engine/core/Transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"

using engine::Matrix4x4, engine::Quaternion, engine::Transform, engine::Vector3;

namespace {

// The world matrix worked out afresh from the local values up the chain.
Matrix4x4 Fresh(const Transform* t) {
    const Matrix4x4 local = Matrix4x4::TRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
    // For the chain a, b, c this gives (A * B) * C. The grouping matters because results are
    // compared bit for bit, and another grouping could round differently.
    return t->GetParent() ? Fresh(t->GetParent()) * local : local;
}

// No tolerance at all: even 0.0 and -0.0 count as different, so the engine has to do the same
// arithmetic in the same order as Fresh.
bool Same(const Matrix4x4& a, const Matrix4x4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

class TransformCache : public testing_support::EngineTest {};

// A three-level chain whose lowest matrices are read (and so kept) before every change: each change,
// made anywhere in the chain, must reach the kept matrices of the lowest transform.
TEST_F(TransformCache, EveryChangeAboveOrAtATransformReachesItsKeptMatrices) {
    struct Case {
        const char* name;
        // Takes the transforms as parameters because the table is built once while the chain is
        // made anew for each case.
        std::function<void(Transform* a, Transform* b, Transform* c, Transform* other)> change;
    };
    const Case cases[] = {
        {"root local position", [](Transform* a, Transform*, Transform*, Transform*) { a->SetLocalPosition({3, -2, 1}); }},
        {"middle local rotation",
         [](Transform*, Transform* b, Transform*, Transform*) { b->SetLocalRotation(Quaternion::Euler({0, 0, 30})); }},
        {"root local scale", [](Transform* a, Transform*, Transform*, Transform*) { a->SetLocalScale({2, 0.5f, 1}); }},
        {"middle world position", [](Transform*, Transform* b, Transform*, Transform*) { b->SetPosition({7, 7, 0}); }},
        {"middle world rotation",
         [](Transform*, Transform* b, Transform*, Transform*) { b->SetRotation(Quaternion::Euler({0, 0, -45})); }},
        {"root euler angles", [](Transform* a, Transform*, Transform*, Transform*) { a->SetLocalEulerAngles({0, 0, 90}); }},
        {"lowest moved under another parent, world kept",
         [](Transform*, Transform*, Transform* c, Transform* other) { c->SetParent(other, true); }},
        {"lowest moved under another parent, local kept",
         [](Transform*, Transform*, Transform* c, Transform* other) { c->SetParent(other, false); }},
        {"middle detached", [](Transform*, Transform* b, Transform*, Transform*) { b->SetParent(nullptr, false); }},
        {"new parent moved after the move",
         [](Transform*, Transform*, Transform* c, Transform* other) {
             c->SetParent(other, false);
             (void)c->GetLocalToWorldMatrix();
             // The read just above has kept matrices under the new parent, so this move must reach
             // c through its new link, not the old one.
             other->SetLocalPosition({-5, 4, 0});
         }},
    };
    for (const Case& tc : cases) {
        // Clears what the previous case left, so each change starts from the same chain.
        engine::Engine::Shutdown();
        auto* a = engine::GameObject::Create("a")->GetTransform();
        auto* b = engine::GameObject::Create("b", a)->GetTransform();
        auto* c = engine::GameObject::Create("c", b)->GetTransform();
        auto* other = engine::GameObject::Create("other")->GetTransform();
        a->SetLocalPosition({1, 2, 0});
        b->SetLocalScale({1.5f, 1.5f, 1});
        c->SetLocalPosition({0.25f, -1, 0});
        // Differs from b's placement, so a move that keeps local values visibly changes c's world
        // matrix.
        other->SetLocalRotation(Quaternion::Euler({0, 0, 15}));
        (void)c->GetWorldToLocalMatrix();
        // Taken after the read, when the kept matrices are current, so a later difference comes
        // from the change alone.
        const unsigned before = c->GetWorldVersion();
        tc.change(a, b, c, other);
        EXPECT_TRUE(Same(c->GetLocalToWorldMatrix(), Fresh(c))) << tc.name;
        // The expected inverse is taken from the full world matrix; one multiplied up from local
        // inverses could differ in the last bits.
        EXPECT_TRUE(Same(c->GetWorldToLocalMatrix(), Fresh(c).Inverse())) << tc.name;
        // Holds for the move that keeps the world placement too: the version reports a change, not
        // a different position.
        EXPECT_NE(c->GetWorldVersion(), before) << tc.name;
        const Vector3 p{0.5f, 0.5f, 0};
        EXPECT_EQ(c->TransformPoint(p), Fresh(c).MultiplyPoint(p)) << tc.name;
        EXPECT_EQ(c->InverseTransformPoint(p), Fresh(c).Inverse().MultiplyPoint(p)) << tc.name;
    }
}

TEST_F(TransformCache, AnUnmovedTransformKeepsItsVersionAndASiblingChangeLeavesIt) {
    auto* a = engine::GameObject::Create("a")->GetTransform();
    auto* b = engine::GameObject::Create("b", a)->GetTransform();
    auto* sibling = engine::GameObject::Create("s", a)->GetTransform();
    const unsigned v = b->GetWorldVersion();
    // Reading alone must not advance the version, or users comparing versions would see changes
    // that never happened.
    EXPECT_EQ(b->GetWorldVersion(), v);
    // The sibling shares the parent a, so this catches a change that spreads up and back down the
    // tree.
    sibling->SetLocalPosition({9, 9, 0});
    EXPECT_EQ(b->GetWorldVersion(), v);
    a->SetLocalPosition({1, 0, 0});
    EXPECT_NE(b->GetWorldVersion(), v);
    EXPECT_EQ(b->GetPosition(), Vector3(1, 0, 0));
}

}  // namespace
