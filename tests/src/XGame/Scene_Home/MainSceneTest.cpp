/*
 * Builds home scenes from generated scene bytes and checks what they offer: the loaded block,
 * tilemaps looked up by tag, the terrain component and the preview objects copied to GameContext.
 * A test makes its scene through the fixture's MakeHome or MakeScene, then questions `home` and
 * the block it loaded. RoadTag and the GameContext handles are static and outlive a scene, so a
 * test that changes them has to put them back itself.
 */
#include <gtest/gtest.h>

#include "HomeSceneFixture.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Core/GameContext.h"
#include "XGame/Scene_Home/MainSceneInit.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/Terrain/XSceneTerrain.h"
#include "engine/core/LogCapture.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"
#include "engine/tilemap/TilemapRenderer.h"

using engine::Vector3Int;
using testing_support::HomeSceneData;
using VIror::MainSceneMgr;

class MainSceneTest : public testing_support::HomeSceneTest {};

TEST_F(MainSceneTest, LoadsTheHomeBlockAndHandsItsLayerToTheFinder) {
    auto d = HomeSceneData::Empty(-3, 2, 6, 5);
    d.buildings = {{0, 3, 11, 0, 1}};
    MakeHome(d);
    ASSERT_NE(Block(), nullptr);
    EXPECT_EQ(Block()->GetSize(), Vector3Int(6, 5, 0));
    EXPECT_EQ(Block()->GetBuildObjectDataList().size(), 1u);
    EXPECT_EQ(home->GetSceneBlock(), Block());
    EXPECT_EQ(home->GetAstartFinder()->GetLayer(), Block()->GetBlockData());
}

TEST_F(MainSceneTest, DamagedDataLogsOneErrorNamingTheAssetAndKeepsWhatWasRead) {
    auto d = HomeSceneData::Empty(0, 0, 4, 4);
    d.buildings = {{1, 1, 5, 0, 0}, {2, 2, 6, 0, 0}};
    std::string cut = d.Bytes();
    // Fourteen bytes go in all. The first building stays whole, which is why one entry is expected
    // below and not none or two.
    cut.resize(cut.size() - 4 - 10);  // inside the second building
    engine::LogCapture log;
    home = MakeScene<VIror::MainScene>("Home", true, &cut);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_TRUE(log.Contains("Assets/Scenes/Home.bytes"));
    ASSERT_NE(Block(), nullptr);
    EXPECT_EQ(Block()->GetBuildObjectDataList().size(), 1u);
    EXPECT_NE(home->GetAstartFinder()->GetLayer(), nullptr);

    // A damaged block record: no block at all, as in every tilemap scene.
    log.Clear();
    // The log was cleared just before, so the single error counted below belongs to this load
    // alone.
    const std::string shortRecord = d.Bytes().substr(0, 20);
    auto* broken = MakeScene<VIror::MainScene>("Broken", true, &shortRecord);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_EQ(broken->GetMainSceneBlock(), nullptr);
}

TEST_F(MainSceneTest, TilemapsAreNamedByTag) {
    MakeHome(HomeSceneData::Empty(0, 0, 2, 2));
    EXPECT_EQ(home->GetTilemap(MainSceneMgr::RoadTag), nullptr);
    // The scene's own nested tilemap "Ground/Road" under its grid.
    auto* ground = engine::GameObject::Create("Ground", home->GetGrid()->GetTransform());
    auto* road = engine::GameObject::Create("Road", ground->GetTransform())->AddComponent<engine::Tilemap>();
    EXPECT_EQ(home->GetTilemap(MainSceneMgr::RoadTag), road);
    // Asking for a new tilemap under a tag that already has one answers the existing component.
    // The last argument still takes effect: it is the sorting order 3 read back below.
    EXPECT_EQ(home->NewTilemap(MainSceneMgr::RoadTag, 0, 3), road);
    EXPECT_EQ(home->GetTilemap("Ground/Road"), road);
    EXPECT_EQ(home->GetTilemapRenderer(MainSceneMgr::RoadTag)->GetSortingOrder(), 3);
    engine::Tile tile("t");
    home->SetTiles(MainSceneMgr::RoadTag, {{0, 0, 0}, {1, 0, 0}}, &tile);
    EXPECT_EQ(road->GetUsedTilesCount(), 2);
    // A tag without a name becomes its decimal text.
    EXPECT_EQ(home->GetTilemap(1024), nullptr);
    EXPECT_NE(home->NewTilemap(1024, 0, 0), nullptr);
    // The new object is named "1024" and hangs directly under the grid.
    EXPECT_NE(home->GetSceneObjectChild("Grid/1024"), nullptr);
    EXPECT_NE(home->GetSceneObjectChild("Grid"), nullptr);
    // A tag value changed after the registry was made names nothing.
    const int saved = MainSceneMgr::RoadTag;
    MainSceneMgr::RoadTag = 1 << 20;
    EXPECT_EQ(home->GetTilemap(MainSceneMgr::RoadTag), nullptr);
    // The checks since the change are EXPECTs, which don't leave the test on failure, so this line
    // is reached and later tests find the tag as it was.
    MainSceneMgr::RoadTag = saved;
}

TEST_F(MainSceneTest, SceneTerrainIsFoundAmongActiveChildrenAndCached) {
    MakeHome(HomeSceneData::Empty(0, 0, 2, 2));
    EXPECT_EQ(home->GetSceneTerrain(), nullptr);
    auto* hidden = engine::GameObject::Create("Hidden", home->GetTransform());
    // Switched off before the component is added, so the search has a candidate that it must skip.
    hidden->SetActive(false);
    hidden->AddComponent<VIror::XSceneTerrain>();
    EXPECT_EQ(home->GetSceneTerrain(), nullptr);
    auto* painter = engine::GameObject::Create("Terrain", home->GetTransform())->AddComponent<VIror::XSceneTerrain>();
    EXPECT_EQ(home->GetSceneTerrain(), painter);
    // Two active children now carry the component. Getting `painter` again shows that the first
    // answer is kept and no new search decides.
    hidden->SetActive(true);
    EXPECT_EQ(home->GetSceneTerrain(), painter);
    home->ShowBlock(true);
    EXPECT_TRUE(home->mbShowMoveBlock);
}

TEST_F(MainSceneTest, InitPublishesPreviewObjects) {
    engine::Tile land("land"), road("road");
    engine::Material mat(nullptr);
    auto* go = engine::GameObject::Create("Init");
    // The object stays inactive until its fields are filled, because activation is what copies
    // them to GameContext.
    go->SetActive(false);
    auto* init = go->AddComponent<VIror::MainSceneInit>();
    init->PreviewLandTile = &land;
    init->PreviewRoadTile = &road;
    init->HighLight2dMat = &mat;
    // Planted so that the null check below can tell a copied null from a handle that was never
    // written.
    VIror::GameContext::PreviewWallTile = &road;
    go->SetActive(true);
    EXPECT_EQ(VIror::GameContext::PreviewLandTile.Get(), &land);
    EXPECT_EQ(VIror::GameContext::PreviewRoadTile.Get(), &road);
    EXPECT_EQ(VIror::GameContext::HighLight2dMat.Get(), &mat);
    EXPECT_EQ(VIror::GameContext::PreviewWallTile.Get(), nullptr);  // null is copied too
    EXPECT_EQ(VIror::GameContext::MoveGridPreviewObject.Get(), nullptr);
    // The tiles and the material are locals of this test, so the static handles are emptied before
    // those objects go out of scope.
    VIror::GameContext::PreviewLandTile.Reset();
    VIror::GameContext::PreviewRoadTile.Reset();
    VIror::GameContext::HighLight2dMat.Reset();
}
