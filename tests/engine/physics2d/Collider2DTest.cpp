/*
 * Checks the 2D collider shapes through their queries: whether a point overlaps, the closest
 * point, the bounds and the kept hit rectangle. Queries are given in world space while sizes,
 * offsets and points are local, so the expected numbers include the position, rotation and scale
 * of the object. The last test changes shapes and placements step by step and compares each hit
 * rectangle with the overlap test over a grid of points.
 */
#include <gmock/gmock.h>

#include <functional>
#include <vector>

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

// Gives each test a fresh object named "shape". The base SetUp has to run first, since the object
// is created in the engine it prepares.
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
    // Turned by 90 degrees the box is 1 wide and 4 high around (10, 0), so it covers x from 9.5 to
    // 10.5 and y from -2 to 2. 10.6 is just outside.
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
    // At x = 2 the notch reaches down to y = 1, so this point lies within the outline's extent but
    // outside the polygon.
    EXPECT_FALSE(poly->OverlapPoint({2, 3}));
    EXPECT_TRUE(poly->OverlapPoint({4, 2}));  // on the edge
    ExpectNear(poly->ClosestPoint({2, -3}), {2, 0});

    auto* other = engine::GameObject::Create("circle");
    other->GetTransform()->SetPosition({5, 5, 0});
    // A circle stays a circle under uneven scale: the larger factor counts, so the radius is 0.5 *
    // 3 = 1.5. The offset is scaled per axis, 1 * 1 in x, which puts the centre at (6, 5) and the
    // top at y = 6.5.
    other->GetTransform()->SetLocalScale({1, 3, 1});
    auto* circle = other->AddComponent<engine::CircleCollider2D>();
    circle->SetOffset({1, 0});
    EXPECT_TRUE(circle->OverlapPoint({6, 6.4f}));  // radius 0.5 scaled by 3
    ExpectNear(circle->ClosestPoint({6, 10}), {6, 6.5f});
    EXPECT_NEAR(circle->GetBounds().Size().x, 3.0f, 1e-4f);

    auto* line = engine::GameObject::Create("edge")->AddComponent<engine::EdgeCollider2D>();
    line->GetTransform()->SetPosition({0, 10, 0});
    // In world space the line runs from (0, 10) to (2, 10) and up to (2, 12).
    line->SetPoints({{0, 0}, {2, 0}, {2, 2}});
    EXPECT_THAT(line->GetPoints(), ::testing::ElementsAre(Vector2{0, 0}, Vector2{2, 0}, Vector2{2, 2}));
    EXPECT_FALSE(line->OverlapPoint({1, 11}));  // an edge encloses nothing
    EXPECT_TRUE(line->OverlapPoint({1, 10}));
    // The point is one unit away from both segments, so this expects the earlier one to win the
    // tie.
    ExpectNear(line->ClosestPoint({1, 11}), {1, 10});
}

TEST_F(Collider2D, DisabledColliderOverlapsNothing) {
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    box->SetEnabled(false);
    EXPECT_FALSE(box->OverlapPoint({0, 0}));
    // A disabled collider hands the query point back unchanged.
    ExpectNear(box->ClosestPoint({5, 5}), {5, 5});
}

// The kept hit rectangle must hold every point the shape accepts after any change of the shape or of
// the placement above it, and stay tight enough to be worth having (points far off fall outside).
TEST_F(Collider2D, HitRectFollowsShapeAndPlacementChanges) {
    auto* parent = engine::GameObject::Create("parent");
    go->GetTransform()->SetParent(parent->GetTransform(), false);
    auto* box = go->AddComponent<engine::BoxCollider2D>();
    auto* other = engine::GameObject::Create("other");
    auto* circle = other->AddComponent<engine::CircleCollider2D>();
    // The box and the edge hang below parent, while the circle and the polygon stand alone.
    // Changes to parent must therefore reach two of the rectangles without any call on those
    // colliders or their own objects.
    auto* lineGo = engine::GameObject::Create("line", parent->GetTransform());
    auto* edge = lineGo->AddComponent<engine::EdgeCollider2D>();
    auto* polyGo = engine::GameObject::Create("poly");
    auto* poly = polyGo->AddComponent<engine::PolygonCollider2D>();
    const std::vector<engine::Collider2D*> all = {box, circle, edge, poly};
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // Applied in this order and never undone, so each step works on the result of those before it:
    // the box is already resized, shifted, moved and turned when its parent is scaled.
    const Change changes[] = {
        {"first read", [] {}},
        {"box size", [&] { box->SetSize({3, 0.5f}); }},
        {"box offset", [&] { box->SetOffset({1, -1}); }},
        {"parent moved", [&] { parent->GetTransform()->SetPosition({4, 2, 0}); }},
        {"parent turned", [&] { parent->GetTransform()->SetLocalEulerAngles({0, 0, 30}); }},
        {"parent scaled", [&] { parent->GetTransform()->SetLocalScale({2, 0.5f, 1}); }},
        {"circle radius", [&] { circle->SetRadius(2); }},
        {"circle moved", [&] { other->GetTransform()->SetPosition({-3, 1, 0}); }},
        {"edge points", [&] { edge->SetPoints({{0, 0}, {2, 1}, {3, -1}}); }},
        {"edge radius", [&] { edge->SetEdgeRadius(0.75f); }},
        {"polygon points", [&] { poly->SetPoints({{0, 0}, {2, 0}, {2, 3}}); }},
        {"object reparented", [&] { go->GetTransform()->SetParent(nullptr, true); }},
    };
    for (const Change& c : changes) {
        for (auto* col : all) (void)col->GetHitRect();  // kept before the change
        c.apply();
        for (auto* col : all) {
            const engine::Rect r = col->GetHitRect();
            int inside = 0;
            // Steps of 0.125 are exact in binary, so the grid hits 12 without drift: 193 values
            // per axis, 37249 points for each collider and change. Shapes have to stay within 12
            // units of the origin to be covered fully.
            for (float x = -12; x <= 12; x += 0.125f)
                for (float y = -12; y <= 12; y += 0.125f)
                    if (col->OverlapPoint({x, y})) {
                        ++inside;
                        EXPECT_TRUE(engine::Collider2D::InHitRect(r, {x, y})) << c.name << " at " << x << "," << y;
                    }
            // An edge has no area until it is given a radius, so the grid may miss it altogether.
            // For the other shapes a count of zero would mean that the check above tested nothing.
            if (col != edge) {
                EXPECT_GT(inside, 0) << c.name;
            }
            // A point 0.01 left of the rectangle must be refused, so the comparison itself may not
            // add that much slack.
            EXPECT_FALSE(engine::Collider2D::InHitRect(r, {r.x - 0.01f, r.y})) << c.name;
        }
    }
}
