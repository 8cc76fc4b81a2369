#include <gtest/gtest.h>

#include "VIror/Core/GameContext.h"
#include "VIror/Scene/AStart/seeker/DebugHexWeightASeekerWarpper.h"
#include "WorldSceneFixture.h"
#include "XGame/Scene_World/AStartTilemap.h"
#include "XGame/Scene_World/TravalLines.h"
#include "engine/core/LogCapture.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/tilemap/Tile.h"
#include "engine/tilemap/Tilemap.h"

using engine::Vector3Int;
using VIror::AStartTilemap;

namespace {

// A world map of plains (terrain 4, weight 16) from (10, -25), 45 x 30 cells, with a column of
// forest (terrain 3) at x 30 and a blocked wall (byte 0) at x 25 from y -25 to -2.
class AStartTilemapTest : public testing_support::WorldSceneTest {
protected:
    engine::Tile mark{"mark"};
    engine::Tilemap* map = nullptr;

    void SetUp() override {
        WorldSceneTest::SetUp();
        auto d = testing_support::WorldSceneData::Empty(10, -25, 45, 30);
        d.sections = {{3}};
        for (int y = -25; y < 5; ++y)
            for (int x = 10; x < 55; ++x) d.block[d.Index(x, y)] = x == 30 ? 3 : x == 25 && y < -2 ? 0 : 4;
        MakeWorld(d, testing_support::TradeData());
        map = engine::GameObject::Create("Marks", world->GetGrid()->GetTransform())->AddComponent<engine::Tilemap>();
    }
    // A tester on an inactive object "A*", its fields set, then woken.
    AStartTilemap* Tester(bool standAlone, Vector3Int from = {}, Vector3Int to = {}) {
        VIror::GameContext::GameMode = !standAlone;
        auto* go = engine::GameObject::Create("A*");
        go->SetActive(false);
        auto* t = go->AddComponent<AStartTilemap>();
        t->SetTilemap(map);
        t->SetPreviewTile(&mark);
        t->SetStartPos(from);
        t->SetEndPos(to);
        go->SetActive(true);
        VIror::GameContext::GameMode = true;
        return t;
    }
};

}  // namespace

// Without the game the tester searches its own path at once on the hexagonal debug wrapper and
// marks it at z 0; the wall is walked around.
TEST_F(AStartTilemapTest, StandAloneSearchesAndMarksItsPathAtOnce) {
    auto* tester = Tester(true, {20, -20, 0}, {28, -20, 0});
    ASSERT_NE(dynamic_cast<VIror::DebugHexWeightASeekerWarpper*>(tester->GetSeekerWarpper().get()), nullptr);
    EXPECT_GT(map->GetUsedTilesCount(), 9) << "longer than the straight line: the wall is in the way";
    EXPECT_EQ(map->GetTile({20, -20, 0}), &mark);
    EXPECT_EQ(map->GetTile({28, -20, 0}), &mark);
    for (int y = -25; y < -2; ++y) EXPECT_FALSE(map->HasTile({25, y, 0})) << y;
    engine::Object::Destroy(tester->GetGameObject());
    Frames(1);
    EXPECT_EQ(map->GetUsedTilesCount(), 0) << "destroying the tester clears its tilemap";
}

TEST_F(AStartTilemapTest, SearchesAnswerOneListAndMarkByWeightOrAtZeroZ) {
    auto* tester = Tester(false);
    EXPECT_EQ(tester->GetSeekerWarpper(), nullptr) << "in the game the scripts give the wrapper";
    EXPECT_EQ(tester->FindPath({20, -20, 0}, {22, -20, 0}, false), nullptr);
    tester->SetSeekerWarpper(std::make_shared<VIror::DebugHexWeightASeekerWarpper>(world));
    const auto first = tester->FindPath({29, 0, 0}, {31, 0, 0}, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(map->GetUsedTilesCount(), 0);
    ASSERT_GE(first->size(), 3u);
    EXPECT_EQ(first->front(), Vector3Int(29, 0, 16)) << "each cell carries its weight in z";
    EXPECT_EQ((*first)[1].z, 17) << "the forest column";
    tester->SetTile(*first, &mark);
    EXPECT_EQ(map->GetTile({29, 0, 16}), &mark);
    EXPECT_FALSE(map->HasTile({29, 0, 0}));
    tester->ClearTile(*first);
    EXPECT_EQ(map->GetUsedTilesCount(), 0);
    tester->SetPreviewTile(*first);
    EXPECT_EQ(map->GetTile({29, 0, 0}), &mark);

    const auto second = tester->FindPath({40, -10, 0}, {42, -10, 0}, false);
    EXPECT_EQ(second, first) << "the same list object";
    EXPECT_EQ(second->front(), Vector3Int(40, -10, 16));
    EXPECT_EQ(second->back().x, 42);
    // Start equal to end, and no path within the budget: the list the seeker leaves.
    tester->FindPath({40, -10, 0}, {40, -10, 0}, false);
    const size_t same = first->size();
    tester->SetSearchMaxStep(1);
    tester->FindPath({12, -24, 0}, {50, 3, 0}, true);
    EXPECT_LE(first->size(), same + 50);
    tester->SetTilemap(nullptr);
    EXPECT_EQ(tester->FindPath({40, -10, 0}, {42, -10, 0}, false), nullptr);
    tester->SetSingleTile({0, 0, 0}, &mark);  // no tilemap: nothing
}

TEST_F(AStartTilemapTest, StandAloneWithoutACurrentSceneLogsOnce) {
    engine::Object::DestroyImmediate(world->GetGameObject());
    VIror::SceneContext::ResetForTests();
    map = engine::GameObject::Create("Marks")->AddComponent<engine::Tilemap>();
    engine::LogCapture log;
    auto* tester = Tester(true, {20, -20, 0}, {28, -20, 0});
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_EQ(tester->GetSeekerWarpper(), nullptr);
    EXPECT_EQ(map->GetUsedTilesCount(), 0);
}

// The route lines' stand-alone start: two lines over the tester's paths, or one error without
// the tester or a material.
TEST_F(AStartTilemapTest, RouteLinesDrawTheTestersTwoTestRoutes) {
    Tester(false)->SetSeekerWarpper(std::make_shared<VIror::DebugHexWeightASeekerWarpper>(world));
    engine::Material material(engine::Shader::Find("Engine/Sprite-Default"));
    auto make = [&](bool withMaterial) {
        VIror::GameContext::GameMode = false;
        auto* go = engine::GameObject::Create("Routes");
        go->SetActive(false);
        auto* lines = go->AddComponent<VIror::TravalLines>();
        lines->SetGrid(world->GetGrid());
        if (withMaterial) lines->SetMaterials({&material});
        go->SetActive(true);
        Frames(1);
        VIror::GameContext::GameMode = true;
        return lines;
    };
    auto* lines = make(true);
    ASSERT_EQ(lines->GetLineList().size(), 2u);
    for (const auto& line : lines->GetLineList()) {
        EXPECT_GT(line.renderer->GetPositionCount(), 20);
        EXPECT_EQ(line.renderer->GetStartWidth(), 0.5f);
        EXPECT_EQ(line.renderer->GetStartColor(), engine::Color(1, 1, 1, 1));
    }
    // The path's cells carry their weights (16 on plains) in z, and so do the centres drawn.
    EXPECT_EQ(lines->GetLineList()[0].renderer->GetPosition(0), world->GetGrid()->GetCellCenterLocal({18, -14, 16}));
    EXPECT_EQ(lines->GetLineList()[1].renderer->GetPositions().back(), world->GetGrid()->GetCellCenterLocal({49, 0, 16}));

    engine::LogCapture log;
    EXPECT_TRUE(make(false)->GetLineList().empty());
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
}
