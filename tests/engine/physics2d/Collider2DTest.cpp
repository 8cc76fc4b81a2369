#include <gmock/gmock.h>

#include "common/EngineFixture.h"
#include "common/ExpectNear.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/physics2d/CircleCollider2D.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/EdgeCollider2D.h"
#include "engine/physics2d/PolygonCollider2D.h"

using engine::Vector2;

using testing_support::ExpectNear;

class Collider2D : public testing_support::EngineTest {
protected:
    engine::GameObject* go = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        go = engine::GameObject::Create("shape");
    }
};

TEST_F(Collider2D, BoxThroughPositionRotationAndScale) {
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    box->SetSize({2, 1});
    go->GetTransform()->SetPosition({10, 0, 0});
    go->GetTransform()->SetLocalEulerAngles({0, 0, 90});
    go->GetTransform()->SetLocalScale({2, 1, 1});
    // Local x (scaled to 4 wide) now runs along world y.
    EXPECT_TRUE(box->OverlapPoint({10, 1.9f}));
    EXPECT_FALSE(box->OverlapPoint({10.6f, 0}));
    ExpectNear(box->ClosestPoint({10.2f, 1}), {10.2f, 1});  // inside: the point itself
    ExpectNear(box->ClosestPoint({13, 0}), {10.5f, 0});
    const auto b = box->GetBounds();
    EXPECT_NEAR(b.Min().x, 9.5f, 1e-4f);
    EXPECT_NEAR(b.Max().y, 2.0f, 1e-4f);
}

TEST_F(Collider2D, PolygonCircleAndEdge) {
    auto* poly = go->AddComponent<engine::PolygonCollider2D>();
    poly->SetPoints({{0, 0}, {4, 0}, {4, 4}, {2, 1}, {0, 4}});  // a notch at the top
    EXPECT_TRUE(poly->OverlapPoint({1, 0.5f}));
    EXPECT_FALSE(poly->OverlapPoint({2, 3}));
    EXPECT_TRUE(poly->OverlapPoint({4, 2}));  // on the edge
    ExpectNear(poly->ClosestPoint({2, -3}), {2, 0});

    auto* other = engine::GameObject::Create("circle");
    other->GetTransform()->SetPosition({5, 5, 0});
    other->GetTransform()->SetLocalScale({1, 3, 1});
    auto* circle = other->AddComponent<engine::CircleCollider2D>();
    circle->SetOffset({1, 0});
    EXPECT_TRUE(circle->OverlapPoint({6, 6.4f}));  // radius 0.5 scaled by 3
    ExpectNear(circle->ClosestPoint({6, 10}), {6, 6.5f});
    EXPECT_NEAR(circle->GetBounds().Size().x, 3.0f, 1e-4f);

    auto* line = engine::GameObject::Create("edge")->AddComponent<engine::EdgeCollider2D>();
    line->GetTransform()->SetPosition({0, 10, 0});
    line->SetPoints({{0, 0}, {2, 0}, {2, 2}});
    EXPECT_THAT(line->GetPoints(), ::testing::ElementsAre(Vector2{0, 0}, Vector2{2, 0}, Vector2{2, 2}));
    EXPECT_FALSE(line->OverlapPoint({1, 11}));  // an edge encloses nothing
    EXPECT_TRUE(line->OverlapPoint({1, 10}));
    ExpectNear(line->ClosestPoint({1, 11}), {1, 10});
}

TEST_F(Collider2D, DisabledColliderOverlapsNothing) {
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    box->SetEnabled(false);
    EXPECT_FALSE(box->OverlapPoint({0, 0}));
    ExpectNear(box->ClosestPoint({5, 5}), {5, 5});
}
