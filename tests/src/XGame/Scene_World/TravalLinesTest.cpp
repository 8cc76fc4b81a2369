/*
 * Exercises the component that keeps a list of LineRenderers under integer ids and draws routes
 * with them, in a small world with an isometric Grid. The fixture builds that world; the tests
 * create lines through CreateLine, change them by id and read the outcome back from the renderer
 * behind that id. Failed calls are told by their return value, -1 or false, and leave earlier
 * drawings as they were. The last test gets the component from a scene document in an in-memory
 * bundle instead, so its grid and materials arrive as references in the document.
 */
#include <gtest/gtest.h>

#include "XGame/Scene_World/TravalLines.h"
#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/scene/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/tilemap/Grid.h"

using engine::Vector3;
using engine::Vector3Int;
using VIror::TravalLines;

namespace {

// Owns the two materials, while `lines` and `grid` point at components that belong to their
// GameObjects. The materials are members, so they are destroyed only after TearDown has run.
class TravalLinesTest : public testing_support::EngineTest {
protected:
    TravalLines* lines = nullptr;
    engine::Grid* grid = nullptr;
    std::unique_ptr<engine::Material> first, second;

    void SetUp() override {
        EngineTest::SetUp();
        auto* root = engine::GameObject::Create("World");
        grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
        grid->SetCellSize({1, 0.5f, 1});
        grid->SetCellLayout(engine::GridLayout::Isometric);
        auto* host = engine::GameObject::Create("Routes", root->GetTransform());
        // With the host off the origin, a line left at world (0, 0, 0) would have the local
        // position (-3, -1, 0) and fail the in-place check.
        host->GetTransform()->SetLocalPosition({3, 1, 0});
        lines = host->AddComponent<TravalLines>();
        first = std::make_unique<engine::Material>(engine::Shader::Find("Engine/Sprite-Default"));
        second = std::make_unique<engine::Material>(engine::Shader::Find("Engine/Sprite-Default"));
        // The order fixes the indices: CreateLine(0) draws with `first` and CreateLine(1) with
        // `second`. The component gets raw pointers and the fixture keeps ownership.
        lines->SetMaterials({first.get(), second.get()});
        lines->SetGrid(grid);
    }
    // Searches by id because the place in the list moves when an earlier line is removed. An
    // unknown id gives null.
    engine::LineRenderer* Renderer(int id) {
        for (const auto& l : lines->GetLineList())
            if (l.id == id) return l.renderer.Get();
        return nullptr;
    }
};

}  // namespace

// A refused material index uses up no id: after -1 and 2 are turned down, the first line still
// gets 100. Removing 100 does not free its number, so the third line gets 102.
TEST_F(TravalLinesTest, IdsStartAt100AndAreNeverReused) {
    EXPECT_EQ(lines->CreateLine(-1), -1);
    EXPECT_EQ(lines->CreateLine(2), -1);
    EXPECT_EQ(lines->CreateLine(0), 100);
    EXPECT_EQ(lines->CreateLine(1), 101);
    EXPECT_TRUE(lines->RemoveLine(100));
    EXPECT_FALSE(lines->RemoveLine(100));
    EXPECT_EQ(lines->CreateLine(0), 102);
    ASSERT_EQ(lines->GetLineList().size(), 2u);
    EXPECT_EQ(lines->GetLineList()[0].id, 101);
    EXPECT_EQ(lines->GetLineList()[0].matIndex, 1);
    Frames(1);  // destroys are deferred to the end of the frame
    EXPECT_EQ(lines->GetTransform()->GetChildCount(), 2);
}

TEST_F(TravalLinesTest, ANewLineIsAChildInPlaceWithTheMaterialTiledAndSorted) {
    // The defaults are set before CreateLine, and the new renderer carries the order 10 at once.
    lines->SetDefaultSortingLayer("Default");
    lines->SetDefaultOrderInLayer(10);
    const int id = lines->CreateLine(1);
    engine::LineRenderer* r = Renderer(id);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetGameObject()->GetName(), "Line");
    EXPECT_EQ(r->GetTransform()->GetParent(), lines->GetTransform());
    EXPECT_EQ(r->GetTransform()->GetLocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(r->GetSharedMaterial(), second.get());
    EXPECT_EQ(r->GetTextureMode(), engine::LineTextureMode::Tile);
    EXPECT_EQ(r->GetSortingOrder(), 10);
    // The order given for a line is added to the default order and does not replace it: 10 + 5 =
    // 15.
    lines->SetLineOrder(id, 5);
    EXPECT_EQ(r->GetSortingOrder(), 15);
    lines->SetLineWidth(id, 0.5f);
    EXPECT_EQ(r->GetStartWidth(), 0.5f);
    EXPECT_EQ(r->GetEndWidth(), 0.5f);
    // Only the alpha changes; red, green and blue stay 1 at both ends of the line.
    lines->SetLineAlpha(id, 0.25f);
    EXPECT_EQ(r->GetStartColor(), engine::Color(1, 1, 1, 0.25f));
    EXPECT_EQ(r->GetEndColor(), engine::Color(1, 1, 1, 0.25f));
}

TEST_F(TravalLinesTest, DrawingSetsPositionsOrAnswersFalseKeepingTheFormerOnes) {
    const int id = lines->CreateLine(0);
    ASSERT_TRUE(lines->DrawPointList(id, {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}));
    EXPECT_EQ(Renderer(id)->GetPositions(), (std::vector<Vector3>{{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}));
    // A successful draw replaces the whole list: the three points give way to two cell centres, in
    // the order in which the cells were passed.
    ASSERT_TRUE(lines->DrawCellPointList(id, {{0, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(Renderer(id)->GetPositions(),
              (std::vector<Vector3>{grid->GetCellCenterLocal({0, 0, 0}), grid->GetCellCenterLocal({2, 0, 0})}));
    struct Case {
        const char* name;
        bool drawn;
    };
    // The draws run while this array is being filled, from top to bottom, so all three have been
    // refused before the loop looks at the first result.
    const Case cases[] = {
        {"one cell", lines->DrawCellPointList(id, {{5, 5, 0}})},
        {"no points", lines->DrawPointList(id, {})},
        {"unknown line", lines->DrawPointList(999, {{0, 0, 0}, {1, 1, 0}})},
    };
    for (const Case& c : cases) EXPECT_FALSE(c.drawn) << c.name;
    // The grid is needed even by DrawPointList, which takes ready points and no cells.
    lines->SetGrid(nullptr);
    EXPECT_FALSE(lines->DrawPointList(id, {{0, 0, 0}, {1, 1, 0}})) << "no grid";
    // These are the two cell centres drawn above; none of the four refused draws cleared or
    // replaced them.
    EXPECT_EQ(Renderer(id)->GetPositionCount(), 2);
    // Operations on an unknown id do nothing.
    lines->SetLineWidth(999, 3);
    lines->SetLineOrder(999, 3);
    lines->SetLineAlpha(999, 0);
}

// A scene document names the route lines' materials as assets of its bundle; the lines draw with them.
TEST_F(TravalLinesTest, DocumentsGiveTheMaterialsAsBundleAssets) {
    // Object 2 refers to the Grid of object 1 by id and component type. The order of `_materials`
    // becomes the material index, gold 0 and grey 1.
    const std::string scene = R"({"objects": [{"id": 1, "name": "Map",
        "components": [{"type": "engine.Grid"}],
        "children": [{"id": 2, "name": "DocRoutes", "components": [{"type": "VIror.TravalLines", "fields": {
            "_grid": {"ref": 1, "component": "engine.Grid"},
            "_materials": [{"asset": "Assets/World/gold.mat"}, {"asset": "Assets/World/grey.mat"}]}}]}]}]})";
    // The bundle is loaded before the scene, because LoadScene gets only a path and that path
    // names an asset of this bundle.
    auto* bundle = engine::AssetBundle::LoadFromMemory(
        testing_support::WriteBundle(
            "scene/routes",
            {{"Assets/World/gold.mat", R"({"shader": "Engine/Sprite-Default", "color": [1, 0.8, 0, 1]})",
              engine::AssetType::Material},
             {"Assets/World/grey.mat", R"({"shader": "Engine/Unlit-Colored", "color": [0.5, 0.5, 0.5, 1]})",
              engine::AssetType::Material},
             {"Assets/World/Routes.scene", scene, engine::AssetType::Scene}}),
        "scene/routes");
    ASSERT_NE(bundle, nullptr);
    ASSERT_NE(engine::SceneManager::LoadScene("Assets/World/Routes.scene", engine::LoadSceneMode::Additive), nullptr);
    engine::GameObject* host = engine::GameObject::Find("DocRoutes");
    ASSERT_NE(host, nullptr);
    auto* routes = host->GetComponent<TravalLines>();
    ASSERT_NE(routes, nullptr);
    ASSERT_EQ(routes->GetMaterialsCount(), 2);
    auto* gold = bundle->LoadAsset<engine::Material>("Assets/World/gold.mat");
    // Compares pointers: the component holds the very material that the bundle hands out, not an
    // equal copy.
    EXPECT_EQ(routes->GetMaterials()[0], gold);
    EXPECT_EQ(routes->GetMaterials()[1], bundle->LoadAsset<engine::Material>("Assets/World/grey.mat"));

    const int id = routes->CreateLine(0);
    ASSERT_EQ(id, 100);
    engine::LineRenderer* line = routes->GetLineList()[0].renderer.Get();
    EXPECT_EQ(line->GetSharedMaterial(), gold);
    EXPECT_EQ(line->GetSharedMaterial()->GetMainColor(), engine::Color(1, 0.8f, 0, 1));
    EXPECT_TRUE(routes->DrawCellPointList(id, {{0, 0, 0}, {1, 0, 0}}));
    bundle->Unload(true);
}
