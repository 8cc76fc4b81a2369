// The move-preview grid and a building's view: the grid's layout and colours per footprint cell,
// the entry arrows, the gate, and what becoming and leaving the move target does to the building.
#include <gtest/gtest.h>

#include <memory>

#include "HomeSceneFixture.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "XGame/Scene_Home/Building/BuildingMovePreviewGrid.h"
#include "XGame/Scene_Home/Building/BuildingViewComp.h"
#include "common/ExpectNear.h"
#include "engine/core/LogCapture.h"
#include "engine/render/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/scene/SceneDocument.h"
#include "engine/tween/Tween.h"

using engine::GameObject, engine::Vector3, engine::Vector3Int;
using VIror::BuildingComp, VIror::BuildingMovePreviewGrid, VIror::BuildingPlaceType, VIror::BuildingViewComp;

namespace {
// Entry side codes as the building takes them; a plain 0 means no entry.
constexpr int Left = 1, Right = 2, Both = 3, AllRound = 4;

// Turns footprint coordinates into the isometric local position: one step in x goes right and up,
// one in y left and up. (3, 1) gives ((3 - 1) * 0.5, (3 + 1) * 0.25) = (1, 1).
engine::Vector3 FootprintLocal(float x, float y) { return {(x - y) * 0.5f, (x + y) * 0.25f, 0}; }
size_t Warnings(const engine::LogCapture& log) {
    size_t n = 0;
    for (const auto& e : log.Entries()) n += e.message.find("Grid Too Much!!!!") != std::string::npos;
    return n;
}
}  // namespace

// Sets up one hidden preview grid that the views reach through GameContext, as the real game state
// would offer it. The sprites and the arrow prefab belong to the fixture and outlive the grid's
// use of them, while the grid itself belongs to its game object.
class MovePreview : public testing_support::HomeSceneTest {
public:
    std::unique_ptr<engine::Sprite> good = std::make_unique<engine::Sprite>("good", engine::Rect{0, 0, 1, 1});
    std::unique_ptr<engine::Sprite> bad = std::make_unique<engine::Sprite>("bad", engine::Rect{0, 0, 1, 1});
    std::unique_ptr<engine::Sprite> arrowGood = std::make_unique<engine::Sprite>("ok", engine::Rect{0, 0, 1, 1});
    std::unique_ptr<engine::Template> arrow;
    BuildingMovePreviewGrid* grid = nullptr;

    void SetUp() override {
        HomeSceneTest::SetUp();
        MakeHome(testing_support::HomeSceneData::Empty(0, 0, 20, 20));
        ASSERT_NE(Block(), nullptr);
        engine::SortingLayer::Add("Dynamic");
        // Every arrow needs both components: the tests read the flip from the renderer and
        // ArrowState from the animator.
        arrow = std::make_unique<engine::Template>(
            "Assets/Arrow.prefab",
            engine::SceneDocument::Parse(R"({"objects": [{"name": "Arrow", "components": [
                {"type": "engine.SpriteRenderer"}, {"type": "engine.Animator"}]}]})", "Arrow"));
        auto* go = GameObject::Create("MoveGrid");
        // Starts hidden, so finding it active later shows that a view switched it on.
        go->SetActive(false);
        grid = go->AddComponent<BuildingMovePreviewGrid>();
        // Index 0 is the sprite for a usable cell, index 1 the one for a blocked cell. Tests
        // compare the pointers, so the two must stay separate objects.
        grid->gridSprite = {good.get(), bad.get()};
        grid->entryArrowPrefab = arrow.get();
        VIror::GameContext::MoveGridPreviewObject = go;
    }
    void TearDown() override {
        VIror::GameContext::MoveGridPreviewObject.Reset();
        // The tests that set this material own it in a local variable, which is gone by now, so
        // the global reference must not carry over into the next test.
        VIror::GameContext::HighLight2dMat.Reset();
        engine::SortingLayer::ResetForTests();
        HomeSceneTest::TearDown();
    }
    // A building with a view whose render node carries one sprite-mesh renderer.
    BuildingComp* Viewed(Vector3Int cell, Vector3Int size, BuildingPlaceType type, int entry = 0, int dir = 0) {
        BuildingComp* b = Building(cell, size, type, entry, dir);
        auto* view = b->GetGameObject()->AddComponent<BuildingViewComp>();
        auto* node = GameObject::Create("Render", b->GetTransform());
        node->AddComponent<VIror::URPSpriteRenderer>();
        view->SetRenderNode(node);
        return b;
    }
    // Keeps the pool's order and skips destroyed entries. As long as the active objects fill the
    // front of the pool, index i here is also pool index i.
    std::vector<GameObject*> Active(const std::vector<engine::Ref<GameObject>>& list) const {
        std::vector<GameObject*> out;
        for (auto& r : list)
            if (r && r->IsActiveSelf()) out.push_back(r.Get());
        return out;
    }
    engine::Sprite* SpriteOf(GameObject* go) const { return go->GetComponent<engine::SpriteRenderer>()->GetSprite(); }
    bool ArrowState(GameObject* go) const { return go->GetComponent<engine::Animator>()->GetBool("ArrowState"); }
};

TEST_F(MovePreview, LayoutPoolsCellsWarnsAboveAHundredAndKeepsTheSameSizeStill) {
    engine::LogCapture log;
    // 10 x 11 makes 110 cells, just over the limit of a hundred, so one warning is expected.
    BuildingComp* big = Building({2, 2, 0}, {10, 11, 1}, BuildingPlaceType::AdjacentRiver);
    grid->SetGridValidState(big);
    EXPECT_EQ(Warnings(log), 1);
    EXPECT_EQ(Active(grid->GridObjects()).size(), 110u);
    EXPECT_EQ(grid->GridObjects()[13]->GetName(), "gridpreview13");
    // cell (column 3, row 1) at index 1 * 10 + 3
    testing_support::ExpectNear(grid->GridObjects()[13]->GetTransform()->GetLocalPosition(), FootprintLocal(3, 1));

    BuildingComp* small = Building({2, 2, 0}, {2, 2, 1}, BuildingPlaceType::AdjacentRiver);
    // The gate is picked during SetGridValidState, so its cell has to be set first. With two
    // columns, column 1 in row 0 is index 0 * 2 + 1 = 1.
    grid->SetGateX(1);
    grid->SetGridValidState(small);
    EXPECT_EQ(Active(grid->GridObjects()).size(), 4u);
    // Shrinking only deactivates the spare cells; all 110 stay in the pool for the next large
    // building.
    EXPECT_EQ(grid->GridObjects().size(), 110u);
    EXPECT_EQ(grid->GateObject(), grid->GridObjects()[1].Get());

    // The same size again: nothing moves or comes back, the gate is found again and the old one
    // turns opaque.
    grid->GateObject()->GetComponent<engine::SpriteRenderer>()->SetColor({1, 1, 1, 0.2f});
    // This edit and the next one are marks that a fresh layout would wipe out. They survive only
    // if the call for the same size skips the layout.
    grid->GridObjects()[0]->GetTransform()->SetLocalPosition({9, 9, 0});
    grid->GridObjects()[2]->SetActive(false);
    GameObject* oldGate = grid->GateObject();
    // The gate moves to column 0, row 1, which is index 1 * 2 + 0 = 2, the very cell deactivated
    // above: it is found again but not switched on.
    grid->SetGateX(0);
    grid->SetGateY(1);
    grid->SetGridValidState(small);
    EXPECT_EQ(oldGate->GetComponent<engine::SpriteRenderer>()->GetColor(), (engine::Color{1, 1, 1, 1}));
    EXPECT_EQ(grid->GateObject(), grid->GridObjects()[2].Get());
    EXPECT_EQ(grid->GridObjects()[0]->GetTransform()->GetLocalPosition(), (Vector3{9, 9, 0}));
    EXPECT_FALSE(grid->GridObjects()[2]->IsActiveSelf());
    EXPECT_EQ(Warnings(log), 1);
}

TEST_F(MovePreview, CellColoursFollowThePlacementTestsAndArrowsTheWholeAnswer) {
    // A Land building with its entry blocked but every cell good: good cells, arrows true.
    BuildingComp* land = Building({5, 5, 0}, {2, 2, 1}, BuildingPlaceType::Land, Left);
    // With the entry check on, the blocked side makes CanPlaceNow false. The arrows still show
    // true, because their state follows the footprint cells and not the entry.
    land->SetCheckEntryOnPlace(true);
    Set(Block()->GetBlockData(), 4, 5, 2);  // a building on the left entry side
    Set(Block()->GetBlockData(), 4, 6, 2);
    ASSERT_FALSE(land->CanPlaceNow());
    // Lays out the arrows; SetGridValidState then sets their state, so it comes second.
    grid->SetBuildingEntry(land);
    grid->SetGridValidState(land);
    for (GameObject* cell : Active(grid->GridObjects())) EXPECT_EQ(SpriteOf(cell), good.get());
    ASSERT_EQ(Active(grid->EntryObjects()).size(), 1u);
    EXPECT_TRUE(ArrowState(Active(grid->EntryObjects())[0]));

    // One bad cell: that cell shows the bad sprite, the rest stay good, the arrows false.
    Set(Block()->GetRoadData(), 6, 5, 1);
    // Changing a layer does not repaint the grid by itself; the colours are worked out anew in
    // this call.
    grid->SetGridValidState(land);
    auto cells = Active(grid->GridObjects());
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(SpriteOf(cells[0]), good.get());
    EXPECT_EQ(SpriteOf(cells[1]), bad.get());  // column 1, row 0 = (6, 5)
    EXPECT_EQ(SpriteOf(cells[2]), good.get());
    EXPECT_EQ(SpriteOf(cells[3]), good.get());
    EXPECT_FALSE(ArrowState(Active(grid->EntryObjects())[0]));

    // AdjacentRiver: one answer for the whole grid.
    BuildingComp* adj = Building({10, 10, 0}, {2, 1, 1}, BuildingPlaceType::AdjacentRiver);
    grid->SetGridValidState(adj);
    // No river was written anywhere, so this building cannot be placed and both of its cells show
    // the bad sprite, though neither is blocked by itself.
    const bool ok = adj->CanPlaceNow();
    for (GameObject* cell : Active(grid->GridObjects())) EXPECT_EQ(SpriteOf(cell), ok ? good.get() : bad.get());
}

TEST_F(MovePreview, EntryArrowsPerSideAndTurn) {
    // Arrows sit one unit outside the low sides and half a unit outside the high ones. For width w
    // and height h, Right is at (w / 2 - 0.5, -1) and Left at (-1, h / 2 - 0.5): 3 x 2 gives (1,
    // -1) and (-1, 0.5). The high sides use (w / 2, h + 0.5) and (w + 0.5, h / 2), so 4 x 4 gives
    // (2, 4.5) and (4.5, 2). Arrows on the y sides are flipped. The order is Right, Left, high y,
    // high x, and a turn swaps Left and Right first.
    struct Case {
        const char* what;
        Vector3Int size;
        int side, dir;
        std::vector<std::pair<Vector3, bool>> arrows;  // footprint position, flipped vertically
    } cases[] = {
        {"3 x 2 Left", {3, 2, 1}, Left, 0, {{{-1, 0.5f, 0}, false}}},
        {"3 x 2 Right", {3, 2, 1}, Right, 0, {{{1, -1, 0}, true}}},
        {"4 x 4 AllRound", {4, 4, 1}, AllRound, 0,
         {{{1.5f, -1, 0}, true}, {{-1, 1.5f, 0}, false}, {{2, 4.5f, 0}, true}, {{4.5f, 2, 0}, false}}},
        // (buildings without a view keep their footprint unswapped: 2 x 3)
        {"turned raw Right", {2, 3, 1}, Right, 1, {{{-1, 1, 0}, false}}},
        {"turned raw Left", {2, 3, 1}, Left, 1, {{{0.5f, -1, 0}, true}}},
        {"turned raw Both", {2, 2, 1}, Both, 1, {{{0.5f, -1, 0}, true}, {{-1, 0.5f, 0}, false}}},
        {"None", {2, 2, 1}, 0, 0, {}},
    };
    for (const auto& c : cases) {
        BuildingComp* b = Building({5, 5, 0}, c.size, BuildingPlaceType::Land, c.side, c.dir);
        grid->SetBuildingEntry(b);
        auto arrows = Active(grid->EntryObjects());
        // Fatal, because the loop below indexes both lists by the same i.
        ASSERT_EQ(arrows.size(), c.arrows.size()) << c.what;
        for (size_t i = 0; i < arrows.size(); ++i) {
            auto [at, flip] = c.arrows[i];
            SCOPED_TRACE(std::string(c.what) + " arrow " + std::to_string(i));
            testing_support::ExpectNear(arrows[i]->GetTransform()->GetLocalPosition(), FootprintLocal(at.x, at.y));
            EXPECT_EQ(arrows[i]->GetComponent<engine::SpriteRenderer>()->GetFlipY(), flip) << c.what << " " << i;
            EXPECT_EQ(arrows[i]->GetName(), "gridentry" + std::to_string(i)) << c.what;
        }
        engine::Object::DestroyImmediate(b->GetGameObject());
    }
    // AllRound needed four arrows; the later cases with fewer, or none, only deactivate the rest.
    EXPECT_EQ(grid->EntryObjects().size(), 4u);  // pooled, never shrunk
}

TEST_F(MovePreview, MoveTargetTakesTheGridHighlightsLiftsAndGivesEverythingBack) {
    auto highlight = std::make_unique<engine::Material>(nullptr);
    auto own = std::make_unique<engine::Material>(nullptr);
    VIror::GameContext::HighLight2dMat = highlight.get();
    BuildingComp* b = Viewed({5, 5, 0}, {2, 2, 1}, BuildingPlaceType::Land, Left);
    BuildingViewComp* view = b->GetView();
    ASSERT_NE(view, nullptr);
    auto* r = view->GetRenderNode()->GetComponent<VIror::URPSpriteRenderer>();
    // Gives the renderer a material and order of its own, so that taking the highlight and giving
    // it back both show as a change.
    r->SetSharedMaterial(own.get());
    r->SetSortingOrder(7);
    view->SetMoveTargetState(true);
    EXPECT_TRUE(grid->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(grid->GetTransform()->GetParent(), b->GetTransform());
    testing_support::ExpectNear(grid->GetTransform()->GetLocalPosition(), (Vector3{0, 0.2f, 0}));
    EXPECT_EQ(r->GetSharedMaterial(), highlight.get());
    // The building draws at 101, above the grid cells at 100, so its own preview does not cover
    // it.
    EXPECT_EQ(r->GetSortingOrder(), 101);
    EXPECT_EQ(r->GetSortingLayerName(), "Dynamic");
    EXPECT_EQ(Active(grid->GridObjects()).size(), 4u);
    for (GameObject* cell : Active(grid->GridObjects()))
        EXPECT_EQ(cell->GetComponent<engine::SpriteRenderer>()->GetSortingOrder(), 100);
    for (GameObject* a : Active(grid->EntryObjects()))
        EXPECT_EQ(a->GetComponent<engine::SpriteRenderer>()->GetSortingOrder(), 101);
    // Two tweens run on the render node while it is held. The repeated call below must not add a
    // second pair.
    EXPECT_EQ(engine::Tween::CountOf(view->GetRenderNode()->GetTransform()), 2);
    // Twice in a row changes nothing.
    view->SetMoveTargetState(true);
    EXPECT_EQ(engine::Tween::CountOf(view->GetRenderNode()->GetTransform()), 2);
    // The lift is animated, so the height is only checked once enough frames have passed for it to
    // arrive.
    Frames(40);
    EXPECT_NEAR(view->GetRenderNode()->GetTransform()->GetLocalPosition().y, 0.1f, 1e-6);

    view->SetMoveTargetState(false);
    EXPECT_EQ(r->GetSharedMaterial(), own.get());
    // The material comes back as it was, but the order ends at 0 and not at the 7 set above.
    EXPECT_EQ(r->GetSortingOrder(), 0);
    EXPECT_FALSE(grid->GetGameObject()->IsActiveSelf());
    // The grid is shared, so it must be detached as well as hidden before another building can
    // take it.
    EXPECT_EQ(grid->GetTransform()->GetParent(), nullptr);
    Frames(40);
    EXPECT_NEAR(view->GetRenderNode()->GetTransform()->GetLocalPosition().y, 0.f, 1e-6);
}

TEST_F(MovePreview, TurnedBuildingSwapsTheGateAndMirrorsItsNodes) {
    BuildingComp* b = Viewed({5, 5, 0}, {2, 2, 1}, BuildingPlaceType::Land, Left);
    BuildingViewComp* view = b->GetView();
    // The gate is set on the view for the unturned building, and before the move starts, so that
    // the grid receives it.
    view->SetGateX(1);
    view->SetGateY(0);
    view->SetSetupGate(true);
    view->SetMoveTargetState(true);
    // Turning swaps the gate's coordinates, (1, 0) to (0, 1), and mirrors the render node in x.
    // The grid is already shown, so it has to follow at once.
    b->SetDir(1);
    EXPECT_EQ(view->GetRenderNode()->GetTransform()->GetLocalScale(), (Vector3{-1, 1, 1}));
    EXPECT_EQ(grid->GetGateX(), 0);
    EXPECT_EQ(grid->GetGateY(), 1);
    EXPECT_TRUE(grid->GetSetupGate());
    EXPECT_EQ(grid->GateObject(), grid->GridObjects()[2].Get());  // column 0, row 1
    // The gate blinks: alpha follows the 2 s triangle wave.
    Frames(30);
    // Checks only that the alpha has clearly left 1, not its exact value, which would depend on
    // the length of a frame.
    const float a = grid->GateObject()->GetComponent<engine::SpriteRenderer>()->GetColor().a;
    EXPECT_LT(a, 0.99f);
    b->SetDir(0);
    EXPECT_EQ(view->GetRenderNode()->GetTransform()->GetLocalScale(), (Vector3{1, 1, 1}));
}

TEST_F(MovePreview, DestroyingTheHolderHandsTheGridBackAndKillsItsTweens) {
    auto highlight = std::make_unique<engine::Material>(nullptr);
    VIror::GameContext::HighLight2dMat = highlight.get();
    BuildingComp* b = Viewed({5, 5, 0}, {2, 2, 1}, BuildingPlaceType::Land, Left);
    BuildingViewComp* view = b->GetView();
    view->SetMoveTargetState(true);
    engine::Transform* node = view->GetRenderNode()->GetTransform();
    ASSERT_GT(engine::Tween::CountOf(node), 0);
    // Destroy takes effect with the next frame, not at once, hence the step before the checks.
    engine::Object::Destroy(b->GetGameObject());
    Frames(1);
    // The grid was a child of the destroyed building and would have gone with it had the view not
    // detached it. The Ref turns false for a destroyed object, which the plain pointer cannot
    // show.
    ASSERT_TRUE(grid != nullptr && engine::Ref<BuildingMovePreviewGrid>(grid));
    EXPECT_EQ(grid->GetTransform()->GetParent(), nullptr);
    EXPECT_FALSE(grid->GetGameObject()->IsActiveSelf());
    // A tween left running would go on moving a transform that no longer exists.
    EXPECT_EQ(engine::Tween::ActiveCount(), 0);

    // The next building takes the grid; a renderer destroyed while highlighted is skipped.
    BuildingComp* next = Viewed({8, 8, 0}, {1, 1, 1}, BuildingPlaceType::Land);
    // Added before the move starts, so that this renderer is among those highlighted and
    // remembered.
    auto* extra = GameObject::Create("Extra", next->GetView()->GetRenderNode()->GetTransform());
    extra->AddComponent<VIror::URPSpriteRenderer>();
    next->GetView()->SetMoveTargetState(true);
    EXPECT_EQ(grid->GetTransform()->GetParent(), next->GetTransform());
    // Giving the highlight back now meets a renderer that is gone; it must skip that one and still
    // release the grid.
    engine::Object::DestroyImmediate(extra);
    next->GetView()->SetMoveTargetState(false);
    EXPECT_EQ(grid->GetTransform()->GetParent(), nullptr);
}
