/*
 * Checks how SceneRegionComp paints its cell boxes onto the home's shared "Unlock" tilemap and
 * takes them off again. Enabling a region paints its boxes shifted by the source cell, disabling
 * clears them, and moving an enabled region does both. The region remembers the cells it painted,
 * and the tests compare that list with the tiles on the map. A paint may spread over several
 * frames, so the large case runs frames before counting.
 */
#include <gtest/gtest.h>

#include "HomeSceneFixture.h"
#include "XGame/Scene_Home/SceneRegionComp.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

using engine::BoundsInt;
using engine::Vector3Int;
using VIror::SceneRegionComp;

class SceneRegionTest : public testing_support::HomeSceneTest {
protected:
    engine::Tile unlock{"unlock"};
    void SetUp() override {
        HomeSceneTest::SetUp();
        MakeHome(testing_support::HomeSceneData::Empty(0, 0, 4, 4));
    }
    // Builds the region on an inactive object, so that source cell, boxes and tile are all in
    // place when activation paints. On an active object the setters would act on a half-configured
    // region, as SetCellSrcPos repaints at once.
    SceneRegionComp* Region(Vector3Int src, std::vector<BoundsInt> boxes, bool active = true) {
        auto* go = engine::GameObject::Create("Region", home->GetTransform());
        go->SetActive(false);
        auto* r = go->AddComponent<SceneRegionComp>();
        r->SetCellSrcPos(src);
        r->SetLocalBoundsList(std::move(boxes));
        r->SetUnlockTile(&unlock);
        go->SetActive(active);
        return r;
    }
    // Null until some region has painted, since the tilemap is not there in a fresh home.
    engine::Tilemap* Unlock() const { return home->GetTilemap("Unlock"); }
};

TEST_F(SceneRegionTest, PaintsItsBoxesRowByRowOnTheUnlockTilemap) {
    // The box starts at (1, 0) with size 3 x 2, so from source (10, 10) it covers x 11..13 and y
    // 10..11. The expected list runs along x first, then y.
    SceneRegionComp* r = Region({10, 10, 0}, {BoundsInt({1, 0, 0}, {3, 2, 1})});
    EXPECT_EQ(r->GetTouchMask(), 2);
    const std::vector<Vector3Int> expected = {{11, 10, 0}, {12, 10, 0}, {13, 10, 0},
                                              {11, 11, 0}, {12, 11, 0}, {13, 11, 0}};
    EXPECT_EQ(r->GetLastTilePosList(), expected);
    ASSERT_NE(Unlock(), nullptr);
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 6);
    EXPECT_EQ(Unlock()->GetTile({13, 11, 0}), &unlock);
    auto* renderer = home->GetTilemapRenderer("Unlock");
    EXPECT_EQ(renderer->GetSortingOrder(), 2);
    EXPECT_EQ(renderer->GetSortingLayerID(), engine::SortingLayer::NameToID("Floor"));
}

TEST_F(SceneRegionTest, EnableDisableEnableAndMoves) {
    SceneRegionComp* r = Region({5, 5, 0}, {BoundsInt({0, 0, 0}, {2, 1, 1})});
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 2);
    r->GetGameObject()->SetActive(false);
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 0);
    EXPECT_TRUE(r->GetLastTilePosList().empty());
    r->GetGameObject()->SetActive(true);
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 2);
    // One cell to the right: the old cells go before the new ones come.
    r->SetCellSrcPos({6, 5, 0});
    // The cells go from (5, 5), (6, 5) to (6, 5), (7, 5). They share (6, 5), so clearing after
    // painting would leave one tile instead of two.
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 2);
    EXPECT_EQ(Unlock()->GetTile({5, 5, 0}), nullptr);
    EXPECT_EQ(Unlock()->GetTile({7, 5, 0}), &unlock);
}

TEST_F(SceneRegionTest, UnplacedRegionsPaintNothingAndOverlapsKeepDuplicates) {
    // A source of (0, 0, 0) counts as not placed: nothing is painted and the tilemap is not even
    // created.
    SceneRegionComp* unplaced = Region({0, 0, 0}, {BoundsInt({0, 0, 0}, {2, 2, 1})});
    EXPECT_TRUE(unplaced->GetLastTilePosList().empty());
    EXPECT_EQ(home->GetTilemap("Unlock"), nullptr);
    SceneRegionComp* r = Region({3, 3, 0}, {BoundsInt({0, 0, 0}, {2, 1, 1}), BoundsInt({1, 0, 0}, {1, 1, 1})});
    // The second box covers (4, 3) again. The list keeps both entries, while the tilemap holds a
    // single tile per cell, hence 3 positions but 2 tiles.
    EXPECT_EQ(r->GetLastTilePosList(), (std::vector<Vector3Int>{{3, 3, 0}, {4, 3, 0}, {4, 3, 0}}));
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 2);
    // Without a tile the paint ends at once; clearing still works.
    r->SetUnlockTile(nullptr);
    r->SetCellSrcPos({8, 8, 0});
    // The move to (8, 8) painted nothing, and the two old tiles remain until the disable below
    // removes them.
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 2);
    r->GetGameObject()->SetActive(false);
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 0);
}

TEST_F(SceneRegionTest, ARefreshStopsThePaintStillRunning) {
    // Large enough to take more than one frame's painting budget under the sanitizers.
    SceneRegionComp* r = Region({1, 1, 0}, {BoundsInt({0, 0, 0}, {300, 300, 1})});
    // Moved before a frame has run, so the first paint may still have cells left. If it went on,
    // tiles from the old place would add to the 90000 expected ones. The far corner is 1000 + 299
    // = 1299.
    r->SetCellSrcPos({1000, 1000, 0});
    Frames(200);
    EXPECT_EQ(Unlock()->GetUsedTilesCount(), 300 * 300);
    EXPECT_EQ(Unlock()->GetTile({1, 1, 0}), nullptr);
    EXPECT_EQ(Unlock()->GetTile({1299, 1299, 0}), &unlock);
}

TEST_F(SceneRegionTest, ShareTheSceneMaterial) {
    engine::Material mat(nullptr);
    // Set before the region is made, so the material is there when the "Unlock" renderer is first
    // needed.
    home->SetSceneMaterial(&mat);
    Region({2, 2, 0}, {BoundsInt({0, 0, 0}, {1, 1, 1})});
    EXPECT_EQ(home->GetTilemapRenderer("Unlock")->GetSharedMaterial(), &mat);
}
