/*
 * Checks a placed scene object: its cell footprint, its mirroring, its snapping to the grid, its
 * place in the scene's walkable list and the walk line read from an edge collider. The objects are
 * built inactive, given their fields and then activated, because the component takes up its fields
 * and its scene when it becomes active. The last test stands apart and checks a plain value holder
 * without a scene.
 */
#include <gmock/gmock.h>

#include "VIror/Scene/SceneObject/ObjectConfigComp.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "common/ExpectNear.h"
#include "common/SceneFixture.h"
#include "engine/core/Application.h"
#include "engine/physics2d/EdgeCollider2D.h"

using engine::Vector3;
using engine::Vector3Int;
using testing_support::ExpectNear;

class SceneObjectComp : public testing_support::SceneTest {
protected:
    VIror::TilemapScene* scene = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene("Town");
    }
    // Built inactive under the scene's grid, fields set, then activated.
    VIror::SceneObjectComp* Make(Vector3Int pos, Vector3Int size, int configId = 0, bool walkable = false,
                                 bool activate = true) {
        auto* go = engine::GameObject::Create("obj", scene->GetGrid()->GetTransform());
        // Inactive before the component is added, so that activation finds the cell, size, config
        // id and walkable flag already set. With activate false the caller gets the object in that
        // waiting state.
        go->SetActive(false);
        auto* o = go->AddComponent<VIror::SceneObjectComp>();
        o->SetCellPos(pos);
        o->SetCellSize(size);
        o->SetConfigId(configId);
        o->SetIsWalkable(walkable);
        if (activate) go->SetActive(true);
        return o;
    }
};

TEST_F(SceneObjectComp, MirrorSwapsFootprintAndMirrorsTheRenderNode) {
    auto* o = Make({4, 5, 0}, {2, 3, 1});
    auto* node = engine::GameObject::Create("render", o->GetTransform());
    o->SetRenderNode(node);
    EXPECT_EQ(o->GetCellBounds(), (engine::BoundsInt{{4, 5, 0}, {2, 3, 1}}));
    // Direction 1 swaps the x and y of the size, 2 by 3 to 3 by 2, and flips the render node with
    // an x scale of -1. The start cell stays the same.
    o->SetDir(1);
    EXPECT_EQ(o->GetCellBounds().size, (Vector3Int{3, 2, 1}));
    EXPECT_EQ(node->GetTransform()->GetLocalScale(), (Vector3{-1, 1, 1}));
    o->SetDir(0);
    EXPECT_EQ(o->GetCellBounds().size, (Vector3Int{2, 3, 1}));
    EXPECT_EQ(node->GetTransform()->GetLocalScale(), (Vector3{1, 1, 1}));
    // A size with z 0 contains no cell.
    o->SetCellSize({2, 2, 0});
    // The end is exclusive, so a z size of 0 leaves the range from 0 to 0 empty, even for the
    // start cell.
    EXPECT_FALSE(o->GetCellBounds().Contains({4, 5, 0}));
}

TEST_F(SceneObjectComp, CellPositionMovesOnlyWithAScene) {
    auto* o = Make({1, 1, 0}, {1, 1, 1});
    o->SetCellPosition({3, 2, 0});
    EXPECT_EQ(o->GetCellPosition(), (Vector3Int{3, 2, 0}));
    EXPECT_EQ(o->GetCellPos(), (Vector3Int{1, 1, 0}));  // the authored cell stays
    ExpectNear(o->GetTransform()->GetLocalPosition(), scene->CellToLocal({3, 2, 0}));

    o->GetGameObject()->SetActive(false);  // forgets its scene
    o->SetCellPosition({9, 9, 0});
    // The call without a scene is dropped altogether: (9, 9, 0) is not even stored, unlike in
    // ObjectBoundCellComp.
    EXPECT_EQ(o->GetCellPosition(), (Vector3Int{3, 2, 0}));
}

TEST_F(SceneObjectComp, SnapToGridTakesTheCellUnderItsLocalPosition) {
    auto* o = Make({0, 0, 0}, {2, 1, 1});
    // Slightly off the centre of the cell, but still inside it. The snap has to pick (4, -2, 0)
    // and then move the object to that cell's corner.
    o->GetTransform()->SetLocalPosition(scene->GetCellCenterLocal({4, -2, 0}) + Vector3{0.05f, 0, 0});
    o->OnTrasformUpdate();
    // Snapping rewrites the authored cell as well, which SetCellPosition leaves alone.
    EXPECT_EQ(o->GetCellPos(), (Vector3Int{4, -2, 0}));
    EXPECT_EQ(o->GetCellBounds(), (engine::BoundsInt{{4, -2, 0}, {2, 1, 1}}));
    ExpectNear(o->GetTransform()->GetLocalPosition(), scene->CellToLocal({4, -2, 0}));
}

TEST_F(SceneObjectComp, WalkableListMembership) {
    auto* plain = Make({0, 0, 0}, {1, 1, 1}, 0, true);
    auto* server = Make({2, 0, 0}, {1, 1, 1}, 5, true);
    EXPECT_TRUE(scene->IsWalkableListed(plain));
    EXPECT_FALSE(scene->IsWalkableListed(server));  // a configured object is never listed
    // Changing the flags before the disable does not leave a stale entry behind.
    plain->SetConfigId(7);
    plain->SetIsWalkable(false);
    plain->GetGameObject()->SetActive(false);
    EXPECT_FALSE(scene->IsWalkableListed(plain));

    auto* doomed = Make({4, 0, 0}, {1, 1, 1}, 0, true);
    EXPECT_EQ(scene->GetWalkableObject({4, 0, 0}), doomed);
    doomed->SetIsWalkable(false);
    // Destroying must take the object off the list too, again with the flag already cleared. A
    // leftover entry would be a dangling pointer in the next GetWalkableObject.
    engine::Object::DestroyImmediate(doomed->GetGameObject());
    EXPECT_EQ(scene->GetWalkableObject({4, 0, 0}), nullptr);

    // Not while merely edited.
    engine::Application::SetPlaying(false);
    auto* edited = Make({6, 0, 0}, {1, 1, 1}, 0, true);
    EXPECT_FALSE(scene->IsWalkableListed(edited));
    engine::Application::SetPlaying(true);
}

TEST_F(SceneObjectComp, WalkLineFollowsTheRenderNodeIntoGridSpace) {
    auto* o = Make({0, 0, 0}, {1, 1, 1}, 0, true);
    // Starts with a marker point, so that the failed calls can be seen to leave the caller's list
    // as it was.
    std::vector<Vector3> out{{9, 9, 9}};
    EXPECT_FALSE(o->GetWalkablePositionListInScene(out));  // no render node
    auto* node = engine::GameObject::Create("render", o->GetTransform());
    o->SetRenderNode(node);
    EXPECT_EQ(o->GetWalkableLocalPointList(), nullptr);
    EXPECT_FALSE(o->GetWalkablePositionListInScene(out));  // no edge collider
    EXPECT_EQ(out.size(), 1u);

    auto* edge = node->AddComponent<engine::EdgeCollider2D>();
    edge->SetPoints({{0, 0}, {1, 0.5f}});
    // Setting the same node again is what drops the stored point list; the collider was added
    // after the earlier read had found none.
    o->SetRenderNode(node);  // the local cache is rebuilt at the next read
    ASSERT_NE(o->GetWalkableLocalPointList(), nullptr);
    EXPECT_THAT(*o->GetWalkableLocalPointList(), ::testing::ElementsAre(Vector3{0, 0, 0}, Vector3{1, 0.5f, 0}));

    scene->GetGrid()->GetTransform()->SetPosition({100, 0, 0});  // grid-local answers stay put
    ASSERT_TRUE(o->GetWalkablePositionListInScene(out));
    ASSERT_EQ(out.size(), 2u);
    ExpectNear(out[1], {1, 0.5f, 0});
    // With no cell offset the line ended at (1, 0.5). The object now stands at the corner of cell
    // (2, 0, 0), and its first point is that corner.
    o->SetCellPosition({2, 0, 0});
    ASSERT_TRUE(o->GetWalkablePositionListInScene(out));
    ExpectNear(out[0], scene->CellToLocal({2, 0, 0}));
    o->SetDir(1);  // mirrored: the line's x flips around the object
    ASSERT_TRUE(o->GetWalkablePositionListInScene(out));
    // The corner of cell (2, 0, 0) is (1, 0.5) in grid space. The point (1, 0.5) mirrors to (-1,
    // 0.5), so the line now ends at (0, 1).
    ExpectNear(out[1], scene->CellToLocal({2, 0, 0}) + Vector3{-1, 0.5f, 0});
}

TEST(ObjectConfigComp, HoldsItsValues) {
    // This test has no scene fixture, so it clears the engine's objects itself, before and after.
    engine::Engine::Shutdown();
    auto* c = engine::GameObject::Create("cfg")->AddComponent<VIror::ObjectConfigComp>();
    c->SetType("tree");
    c->SetConfigId(4);
    c->SetUserDataInt(-2);
    c->SetUserData("x");
    c->SetCenterPos({1, 2, 3});
    EXPECT_EQ(c->GetType(), "tree");
    EXPECT_EQ(c->GetConfigId(), 4);
    EXPECT_EQ(c->GetUserDataInt(), -2);
    EXPECT_EQ(c->GetUserData(), "x");
    EXPECT_EQ(c->GetCenterPos(), (Vector3{1, 2, 3}));
    engine::Engine::Shutdown();
}
