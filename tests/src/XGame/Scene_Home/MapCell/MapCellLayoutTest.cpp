/*
 * Checks the warmth overlay drawn over the home scene: the colour of each band, the points of the
 * line grid, the placement of the diamond and when its texture is painted. Home() wires up a scene
 * by hand and returns its map cell manager. A test then changes the warmth of cells and reads the
 * result from the layout's texture and renderers. Hidden is the starting state, and warmth reaches
 * the texture only once the overlay is shown.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../HomeSceneFixture.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellLayout.h"
#include "XGame/Scene_Home/MapCell/MapCellMgr.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace {

using VIror::MapCellLayout;

class MapCellLayoutTest : public testing_support::HomeSceneTest {
protected:
    // A home scene whose isometric grid is set before it wakes, so the overlay sees its geometry.
    VIror::MapCellMgr& Home(int sx, int sy) {
        bytes = testing_support::HomeSceneData::Empty(sx, sy, 50, 50).Bytes();
        auto* root = engine::GameObject::Create("Home");
        // Held inactive so that the scene wakes only at SetActive(true) below, with grid, cell
        // size and data in place. Woken earlier, the overlay would be laid out for a grid that is
        // not set up yet.
        root->SetActive(false);
        auto* grid = engine::GameObject::Create("Grid", root->GetTransform())->AddComponent<engine::Grid>();
        // A cell is 1 wide and 0.5 high, which gives the half sizes 0.5 and 0.25 used for the
        // corners below.
        grid->SetCellSize({1, 0.5f, 1});
        grid->SetCellLayout(engine::GridLayout::Isometric);
        home = root->AddComponent<VIror::MainScene>();
        home->SetGridField(grid);
        data = std::make_unique<engine::TextAsset>("Assets/Scenes/Home.bytes", bytes);
        home->SetSceneData(data.get());
        root->SetActive(true);
        return *home->mcMgr;
    }
    // The scene is handed a plain pointer, so the fixture keeps the asset alive while the scene
    // uses it.
    std::unique_ptr<engine::TextAsset> data;
};

TEST_F(MapCellLayoutTest, WarmthBands) {
    struct Case {
        float t;
        int r, g, b;
    } cases[] = {{-0.01f, 80, 103, 138}, {0, 2, 180, 211}, {15.9f, 2, 180, 211}, {16, 3, 156, 56},
                 {32, 245, 155, 30},     {38.9f, 245, 155, 30}, {39, 218, 0, 20}};
    for (const Case& c : cases) {
        // A band includes its lower edge: 15.9 is still in the second band and 16 already in the
        // third, and likewise 38.9 and 39.
        const engine::Color col = MapCellLayout::BandColor(c.t);
        EXPECT_EQ(engine::Color32::From(col).r, c.r) << c.t;
        EXPECT_EQ(engine::Color32::From(col).g, c.g) << c.t;
        EXPECT_EQ(engine::Color32::From(col).b, c.b) << c.t;
        EXPECT_EQ(col.a, 0.5f);
    }
}

TEST_F(MapCellLayoutTest, OverlayCoversTheGridAndPaintsOnlyWhenShown) {
    VIror::MapCellMgr& m = Home(3, -2);
    MapCellLayout* layout = m.GetLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetGameObject()->GetName(), "MapDegree");
    EXPECT_EQ(layout->GetTransform()->GetParent()->GetGameObject()->GetName(), "Grid");
    EXPECT_FALSE(m.GetMapDegreeVisible());
    engine::Texture2D* tex = layout->GetTexture();
    ASSERT_NE(tex, nullptr);
    // One texel for each cell of the whole grid, although the scene's block is only 50 by 50.
    EXPECT_EQ(tex->GetWidth(), 320);
    EXPECT_EQ(tex->GetName(), "White Texture");

    // The line grid: 642 + 642 points through the four outer corners of the grid.
    engine::LineRenderer* lines = layout->GetLineRenderer();
    ASSERT_NE(lines, nullptr);
    // 320 cells have 321 lines in each direction, and two ends apiece make 642 points.
    ASSERT_EQ(lines->GetPositionCount(), 1284);
    EXPECT_FALSE(lines->IsEnabled());
    EXPECT_NE(lines->GetSharedMaterial(), nullptr);
    EXPECT_EQ(lines->GetSharedMaterial()->GetShader(), engine::Shader::Find("VIror/Sprite-Lit"));
    // The grid's outer corners lie half a cell beyond the centres of its corner cells: the bottom
    // corner is 0.25 below cell (3, -2), the right one 0.5 beside cell (322, -2).
    const engine::Vector3 B = home->GetCellCenterWorld({3, -2, 0}) - engine::Vector3{0, 0.25f, 0};
    const engine::Vector3 R = home->GetCellCenterWorld({3 + 319, -2, 0}) + engine::Vector3{0.5f, 0, 0};
    const engine::Vector3 T = home->GetCellCenterWorld({3 + 319, -2 + 319, 0}) + engine::Vector3{0, 0.25f, 0};
    const engine::Vector3 L = home->GetCellCenterWorld({3, -2 + 319, 0}) - engine::Vector3{0.5f, 0, 0};
    auto near = [](engine::Vector3 a, engine::Vector3 b) {
        return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f;
    };
    // All lines form one unbroken strip. The first set starts along the edge from B to R and ends
    // along L to T, where the second set picks up and runs from T to R through to L and B.
    EXPECT_TRUE(near(lines->GetPosition(0), B));
    EXPECT_TRUE(near(lines->GetPosition(1), R));
    EXPECT_TRUE(near(lines->GetPosition(640), L));  // k = 320, even: A(320) then Q(320)
    EXPECT_TRUE(near(lines->GetPosition(641), T));
    EXPECT_TRUE(near(lines->GetPosition(642), T));
    EXPECT_TRUE(near(lines->GetPosition(643), R));
    EXPECT_TRUE(near(lines->GetPosition(1282), L));
    EXPECT_TRUE(near(lines->GetPosition(1283), B));
    // The diamond spans the grid: scale 320 (unit cells), bottom vertex on B.
    EXPECT_NEAR(layout->GetTransform()->GetLocalScale().x, 320.0f, 1e-3f);
    // The mesh reaches a quarter of its scale below its centre, 80 units at scale 320.
    EXPECT_TRUE(near(layout->GetTransform()->GetPosition() + engine::Vector3{0, -0.25f * 320, 0}, B));

    // Hidden: the texture stays as it was.
    m.MapCellAt(0, 0)->degree = -20;  // with base warmth 20: t = 0, the second band
    m.RenderMapDegree();
    EXPECT_EQ(tex->GetPixel(0, 0).a, 0.0f);
    m.SetMapDegreeVisible(true);
    EXPECT_TRUE(lines->IsEnabled());
    // No render call comes in between: showing the overlay paints it at once, including the warmth
    // changed while it was hidden.
    EXPECT_EQ(engine::Color32::From(tex->GetPixel(0, 0)).g, 180);
    EXPECT_EQ(engine::Color32::From(tex->GetPixel(1, 0)).g, 156);  // degree 0: t = 20
}

TEST_F(MapCellLayoutTest, WithoutTheOverlayMaterialTheTextureSitsOnNoMaterial) {
    VIror::MapCellMgr& m = Home(0, 0);
    MapCellLayout* layout = m.GetLayout();
    ASSERT_NE(layout, nullptr);
    // The overlay is still created, only with nothing to draw it with. Switching it on and off
    // must work all the same.
    EXPECT_EQ(layout->GetMeshRenderer()->GetSharedMaterial(), nullptr);
    m.SetMapDegreeVisible(true);
    EXPECT_TRUE(m.GetMapDegreeVisible());
    m.SetMapDegreeVisible(false);
    EXPECT_FALSE(m.GetMapDegreeVisible());
}

}  // namespace
