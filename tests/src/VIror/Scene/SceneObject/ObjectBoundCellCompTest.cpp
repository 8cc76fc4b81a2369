/*
 * Checks the two components that make a scene object touchable: one answers for grid cells through
 * rectangles placed relative to a source cell, the other for points through a collider. Both
 * compare a touch mask first and are then asked again through the scene's registries. The cell
 * tests share one region under the grid of a fresh scene; they change its source cell, position or
 * rectangles and then read back Contains, the cell list and the recorded notifications.
 */
#include <gmock/gmock.h>

#include "VIror/Scene/SceneObject/ObjectBoundCellComp.h"
#include "VIror/Scene/SceneObject/ObjectBoundComp.h"
#include "VIror/Scene/SceneTouchMask.h"
#include "common/ExpectNear.h"
#include "common/SceneFixture.h"
#include "engine/physics2d/BoxCollider2D.h"

using engine::BoundsInt;
using engine::Vector3Int;

namespace {
// Records each OnCellPosChange call, so a test can tell a change that notifies from one that is
// only stored.
struct Region : VIror::ObjectBoundCellComp {
    std::vector<Vector3Int> changes;
    void OnCellPosChange(Vector3Int p) override { changes.push_back(p); }
};
}  // namespace

class ObjectBoundCellComp : public testing_support::SceneTest {
protected:
    VIror::TilemapScene* scene = nullptr;
    Region* region = nullptr;
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene("Town");
        // Parented to the grid, so that the region's local position can be compared directly with
        // CellToLocal.
        region = engine::GameObject::Create("region", scene->GetGrid()->GetTransform())->AddComponent<Region>();
    }
};

TEST_F(ObjectBoundCellComp, CoversItsSourceCellWithoutRectangles) {
    region->SetCellSrcPos({3, 4, 0});
    EXPECT_THAT(region->GetBoundsList(), ::testing::ElementsAre(BoundsInt{{3, 4, 0}, {1, 1, 1}}));
    EXPECT_TRUE(region->Contains({3, 4, 0}));
    EXPECT_FALSE(region->Contains({4, 4, 0}));
}

TEST_F(ObjectBoundCellComp, ContainsFollowsRectanglesAndSourceCell) {
    // The list is edited in place, so the source cell is set afterwards and the checks run only
    // then.
    region->GetLocalBoundsList()[0] = BoundsInt{{1, 0, 0}, {2, 3, 5}};  // z size becomes 1
    region->SetCellSrcPos({10, 20, 0});
    struct Case {
        Vector3Int cell;
        bool inside;
    };
    // The rectangle starts at the source cell plus its own offset, 10 + 1 = 11 and 20 + 0 = 20,
    // and its ends are exclusive: x 11 to 12, y 20 to 22, z 0. The source cell (10, 20, 0) is
    // therefore outside.
    for (auto c : {Case{{11, 20, 0}, true}, Case{{12, 22, 0}, true}, Case{{13, 20, 0}, false},
                   Case{{11, 23, 0}, false}, Case{{11, 20, 1}, false}, Case{{10, 20, 0}, false}})
        EXPECT_EQ(region->Contains(c.cell), c.inside) << c.cell.x << "," << c.cell.y << "," << c.cell.z;
    region->SetCellSrcPos({0, 0, 0});
    EXPECT_TRUE(region->Contains({1, 0, 0}));
    EXPECT_THAT(region->changes, ::testing::ElementsAre(Vector3Int{10, 20, 0}, Vector3Int{0, 0, 0}));
    region->SetCellSrcPos({0, 0, 0});  // the same cell: nothing
    EXPECT_EQ(region->changes.size(), 2u);

    // Index 5 and index -1 lie outside the list and change nothing. The same rectangle at index 0
    // covers 0 to 8 on both axes, which brings (5, 5, 0) inside.
    region->ChangeLocalBounds(5, BoundsInt{{0, 0, 0}, {9, 9, 1}});
    region->ChangeLocalBounds(-1, BoundsInt{{0, 0, 0}, {9, 9, 1}});
    EXPECT_FALSE(region->Contains({5, 5, 0}));
    region->ChangeLocalBounds(0, BoundsInt{{0, 0, 0}, {9, 9, 1}});
    EXPECT_TRUE(region->Contains({5, 5, 0}));
}

TEST_F(ObjectBoundCellComp, CellPositionPlacesTheObjectOrOnlyStoresWithoutScene) {
    region->SetCellPosition({2, 1, 0});
    testing_support::ExpectNear(region->GetTransform()->GetLocalPosition(), scene->CellToLocal({2, 1, 0}));
    EXPECT_TRUE(region->Contains({2, 1, 0}));
    region->GetGameObject()->SetActive(false);
    region->SetCellPosition({7, 7, 0});  // no current scene: stored, nothing moves
    EXPECT_EQ(region->GetCellSrcPos(), (Vector3Int{7, 7, 0}));
    testing_support::ExpectNear(region->GetTransform()->GetLocalPosition(), scene->CellToLocal({2, 1, 0}));
    EXPECT_TRUE(region->Contains({7, 7, 0}));
    // One notification, from the first call: storing a cell without a scene does not raise
    // OnCellPosChange, although Contains already follows it.
    EXPECT_EQ(region->changes.size(), 1u);
}

TEST_F(ObjectBoundCellComp, SnapMovesToTheCellCorner) {
    // The start is the centre of the cell and not its corner, so the last position check fails
    // unless the snap really moved the object.
    region->GetTransform()->SetPosition(scene->GetCellCenterWorld({5, -1, 0}));
    region->OnTrasformUpdate();
    EXPECT_EQ(region->GetCellSrcPos(), (Vector3Int{5, -1, 0}));
    EXPECT_TRUE(region->Contains({5, -1, 0}));
    testing_support::ExpectNear(region->GetTransform()->GetPosition(), scene->CellToWorld({5, -1, 0}));
    // Snapping changes the source cell without a notification, unlike SetCellSrcPos.
    EXPECT_TRUE(region->changes.empty());
}

TEST_F(ObjectBoundCellComp, AllCellsListSharedCellsOnce) {
    auto& local = region->GetLocalBoundsList();
    local = {BoundsInt{{0, 0, 0}, {2, 2, 1}}, BoundsInt{{1, 1, 0}, {2, 1, 1}}};
    // Entry 0 is handed back unchanged, after the whole list was replaced through the reference
    // and before the cells are read.
    region->ChangeLocalBounds(0, local[0]);
    // The rectangles hold 4 and 2 cells and share (1, 1, 0), so 5 remain. The order is by x, then
    // by y.
    EXPECT_THAT(region->GetAllCellListFromBounds(),
                ::testing::ElementsAre(Vector3Int{0, 0, 0}, Vector3Int{0, 1, 0}, Vector3Int{1, 0, 0},
                                       Vector3Int{1, 1, 0}, Vector3Int{2, 1, 0}));
    region->GetGameObject()->SetActive(false);
    EXPECT_TRUE(region->GetAllCellListFromBounds().empty());
}

TEST_F(ObjectBoundCellComp, MaskMatching) {
    region->SetTouchMask(VIror::SceneTouchMask::SceneRegion);
    EXPECT_FALSE(region->GetTouchTargetCell({0, 0, 0}, VIror::SceneTouchMask::Building));
    EXPECT_TRUE(region->GetTouchTargetCell({0, 0, 0}, VIror::SceneTouchMask::ALL));
    EXPECT_TRUE(region->GetTouchTargetCell({0, 0, 0}, VIror::SceneTouchMask::SceneRegion));
    EXPECT_FALSE(region->GetTouchTargetCell({0, 0, 0}, VIror::SceneTouchMask::None));
    region->SetTouchMask(0);
    // Two zero masks match, which a plain test for a common bit would not give.
    EXPECT_TRUE(region->GetTouchTargetCell({0, 0, 0}, 0));
    EXPECT_EQ(region->GetTouchTargetCellSortIndex(), 1);
    // Through the scene's cell registry.
    scene->AddTouchTargetCell(region);
    // A mask of -1 has every bit set, so it shares a bit with any target mask except 0. This
    // target's mask is 0.
    EXPECT_EQ(scene->GetTouchTargetByCell({0, 0, 0}, -1), region->GetGameObject());
    region->GetGameObject()->SetActive(false);
    EXPECT_EQ(scene->GetTouchTargetByCell({0, 0, 0}, -1), nullptr);
}

class ObjectBoundComp : public testing_support::SceneTest {};

TEST_F(ObjectBoundComp, HitsThroughItsColliderUnderItsMask) {
    auto* scene = MakeScene("Town");
    auto* go = engine::GameObject::Create("tree");
    go->GetTransform()->SetPosition({2, 2, 0});
    go->AddComponent<engine::BoxCollider2D>();
    auto* bound = go->AddComponent<VIror::ObjectBoundComp>();
    bound->SetTouchMask(VIror::SceneTouchMask::Spine);
    EXPECT_TRUE(bound->GetTouchTarget({2.4f, 2.4f, 0}, VIror::SceneTouchMask::ALL));
    EXPECT_TRUE(bound->GetTouchTarget({2.4f, 2.4f, 0}, VIror::SceneTouchMask::Spine));
    EXPECT_FALSE(bound->GetTouchTarget({2.4f, 2.4f, 0}, VIror::SceneTouchMask::Building));
    // The points fit a box one unit wide around (2, 2), with its right edge at 2.5: x 2.4 hits and
    // 2.6 misses.
    EXPECT_FALSE(bound->GetTouchTarget({2.6f, 2.4f, 0}, VIror::SceneTouchMask::ALL));
    EXPECT_EQ(bound->GetTouchTargetSortIndex(), 2);
    scene->AddTouchTarget(bound);
    EXPECT_EQ(scene->GetTouchTarget({2, 2, 0}, -1), go);
    bound->SetEnabled(false);
    // The collider is still enabled here; switching off the component alone is enough to refuse
    // the hit.
    EXPECT_FALSE(bound->GetTouchTarget({2.4f, 2.4f, 0}, VIror::SceneTouchMask::ALL));
}
