/*
 * Tests the UI stage: the order of its panels, whether the pointer counts as being over the UI,
 * and how long text textures stay cached. The stage is a singleton that owns the panels given to
 * it, so the fixtures reset it between tests and keep only raw pointers to what it holds. The
 * pointer tests build a small scene for each row of a table, feed a scripted mouse position
 * through Input, and compare the two public hit queries with the expected answer.
 */
#include "common/AllocationCounter.h"

#include <gmock/gmock.h>

#include <memory>
#include <vector>

#include "common/EngineFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics2d/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Screen.h"
#include "engine/ui/Stage.h"
#include "engine/ui/StagePainter.h"
#include "engine/ui/TextField.h"

using engine::ui::Panel;
using engine::ui::Stage;

class StageTest : public testing_support::EngineTest {
protected:
    // The stage outlives a single test unless it is reset, and it goes first, while the engine
    // fixture is still up.
    void TearDown() override {
        Stage::Reset();
        EngineTest::TearDown();
    }
    // The order is set before the panel is handed over because AddChildByPanelOrder places it by
    // that value. The stage then owns the panel; the returned pointer dangles after Stage::Reset.
    Panel* AddPanel(const char* name, float y, int order = 0) {
        auto* go = engine::GameObject::Create(name);
        go->GetTransform()->SetPosition({0, y, 0});
        auto p = std::make_unique<Panel>(go, name);
        p->sortingOrder = order;
        return Stage::Instance()->AddChildByPanelOrder(std::move(p));
    }
    static std::vector<std::string> Order() {
        std::vector<std::string> out;
        const Stage* s = Stage::Instance();
        // Starts at 1 because the stage has one child of its own ahead of the added panels.
        for (int i = 1; i < s->GetNumChildren(); ++i) out.push_back(s->GetChildAt(i)->GetName());
        return out;
    }
};

TEST_F(StageTest, WorldPanelsSortByHigherYFirstWithStableTies) {
    AddPanel("y3", 3);
    AddPanel("y1", 1);
    AddPanel("y2", 2);
    Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
    EXPECT_THAT(Order(), testing::ElementsAre("y3", "y2", "y1"));

    Stage::Reset();
    AddPanel("a", 1);
    AddPanel("b", 1);
    AddPanel("c", 2);
    // Repeated because a sort that isn't stable could swap the equal panels a and b from one frame
    // to the next, which would show as flicker.
    for (int frame = 0; frame < 3; ++frame) {
        Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
        EXPECT_THAT(Order(), testing::ElementsAre("c", "a", "b")) << frame;
    }
}

// The sort only permutes the panels it takes, among the slots they already hold. Here low and high
// occupy slots 1 and 3 and trade places, while the three others stay put, though each has a
// greater y than high and would lead if it were taken.
TEST_F(StageTest, PanelsNotTakenKeepTheirIndex) {
    AddPanel("low", 1);
    Panel* hidden = AddPanel("hidden", 9);
    AddPanel("high", 5);
    auto* screen = AddPanel("screen", 7);
    screen->renderMode = engine::ui::RenderMode::ScreenSpaceOverlay;
    hidden->GetGameObject()->SetActive(false);
    Panel* other = AddPanel("other", 8, 0);
    other->sortingOrder = 1;  // another panel order, set after placing
    // The argument is the panel order to sort; panels with another sortingOrder are passed over.
    Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
    EXPECT_THAT(Order(), testing::ElementsAre("high", "hidden", "low", "screen", "other"));
}

TEST_F(StageTest, PanelOrderPlacesAndSortAllocatesNothingAfterItsFirstCall) {
    AddPanel("two", 0, 2);
    AddPanel("zero", 0, 0);
    AddPanel("one", 0, 1);
    EXPECT_THAT(Order(), testing::ElementsAre("zero", "one", "two"));
    Stage::Reset();
    // The heights repeat every seven panels, so the sort has many ties to keep stable, which must
    // not cost a temporary buffer on each call.
    for (int i = 0; i < 100; ++i) AddPanel("p", static_cast<float>(i % 7));
    // This call may grow whatever storage the sort keeps; the count is taken after it so that only
    // the later calls are measured.
    Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
    const long before = testing_support::AllocationsOnThisThread();
    for (int i = 0; i < 10; ++i) Stage::Instance()->SortWorldSpacePanelsByYOrder(0);
    EXPECT_EQ(testing_support::AllocationsOnThisThread(), before);
}

namespace {

// Where the tested element lives. RootView puts it under the stage root with no panel at all;
// ColliderPanel is a world panel that is hit through a physics collider instead of its rectangle.
enum class Where { RootView, ScreenPanel, WorldPanel, ColliderPanel };
// The one thing a case alters in the working setup. The panel changes need a Where with a panel,
// and ColliderDisabled needs ColliderPanel; in other combinations the switch would go through a
// null pointer.
enum class Change { None, SizedHolder, SizedPanel, PanelUntouchable, ChildUntouchable, PanelHidden, ChildHidden, ObjectInactive, NoSceneCamera, ColliderDisabled };

struct PointerCase {
    const char* name;
    Where where;
    Change change;
    bool pointerOnTarget;  // the pointer on the element (or collider), else just beside it
    bool expected;
};

}  // namespace

class StagePointerTest : public StageTest {
protected:
    // Shared with Input, so the test can still move the pointer after handing the source over.
    std::shared_ptr<engine::ScriptedInput> input = std::make_shared<engine::ScriptedInput>();
    void SetUp() override {
        StageTest::SetUp();
        // The reset comes first, since it would otherwise undo the settings that follow.
        engine::Input::ResetForTests();
        engine::Input::SetTouchSupported(false);
        engine::Input::SetMousePresent(true);
        engine::Input::SetSource(input);
        engine::Screen::SetResolution(800, 600);
    }
    // Input and Screen keep static state, so both are put back for the tests that run afterwards.
    void TearDown() override {
        engine::Input::ResetForTests();
        engine::Screen::SetResolution(engine::Screen::DefaultWidth, engine::Screen::DefaultHeight);
        StageTest::TearDown();
    }
    // A scene camera one world unit a pixel, looking at (cx, cy).
    static engine::Camera* SceneCamera(float cx, float cy) {
        auto* go = engine::GameObject::Create("Scene Camera");
        go->GetTransform()->SetPosition({cx, cy, -10});
        auto* cam = go->AddComponent<engine::Camera>();
        // The orthographic size is half the view height: 300 units cover half of the 600 pixels
        // set in SetUp, which makes one unit one pixel.
        cam->SetOrthographicSize(300);
        return cam;
    }
    // The pointer at a screen point (pixels, y up).
    void PointAt(engine::Vector2 screen) {
        input->Move(0, screen);
        // The source only holds the new position; Input has to be updated before it answers for
        // it.
        engine::Input::Update();
    }
};

TEST_F(StagePointerTest, PointerOverUiFollowsEveryKindOfHitArea) {
    const PointerCase cases[] = {
        {"root view, nested element", Where::RootView, Change::None, true, true},
        {"root view, beside it", Where::RootView, Change::None, false, false},
        {"root view, on a sized container only", Where::RootView, Change::SizedHolder, false, false},
        {"root view, element untouchable", Where::RootView, Change::ChildUntouchable, true, false},
        {"root view, element hidden", Where::RootView, Change::ChildHidden, true, false},
        {"screen panel", Where::ScreenPanel, Change::None, true, true},
        {"screen panel, beside it", Where::ScreenPanel, Change::None, false, false},
        {"screen panel, on its own rectangle", Where::ScreenPanel, Change::SizedPanel, false, true},
        {"screen panel, not touchable", Where::ScreenPanel, Change::PanelUntouchable, true, false},
        {"screen panel, hidden", Where::ScreenPanel, Change::PanelHidden, true, false},
        {"screen panel, object inactive", Where::ScreenPanel, Change::ObjectInactive, true, false},
        {"world panel by rectangle", Where::WorldPanel, Change::None, true, true},
        {"world panel, beside its rectangle", Where::WorldPanel, Change::None, false, false},
        {"world panel, on its own rectangle", Where::WorldPanel, Change::SizedPanel, false, true},
        {"world panel, on a sized container only", Where::WorldPanel, Change::SizedHolder, false, false},
        {"world panel, not touchable", Where::WorldPanel, Change::PanelUntouchable, true, false},
        {"world panel, content untouchable", Where::WorldPanel, Change::ChildUntouchable, true, false},
        {"world panel, hidden", Where::WorldPanel, Change::PanelHidden, true, false},
        {"world panel, content hidden", Where::WorldPanel, Change::ChildHidden, true, false},
        {"world panel, object inactive", Where::WorldPanel, Change::ObjectInactive, true, false},
        {"world panel, no scene camera", Where::WorldPanel, Change::NoSceneCamera, true, false},
        {"collider panel", Where::ColliderPanel, Change::None, true, true},
        {"collider panel, on its rectangle only", Where::ColliderPanel, Change::None, false, false},
        {"collider panel, not touchable", Where::ColliderPanel, Change::PanelUntouchable, true, false},
        {"collider panel, hidden", Where::ColliderPanel, Change::PanelHidden, true, false},
        {"collider panel, object inactive", Where::ColliderPanel, Change::ObjectInactive, true, false},
        {"collider panel, no scene camera", Where::ColliderPanel, Change::NoSceneCamera, true, false},
        {"collider panel, collider disabled", Where::ColliderPanel, Change::ColliderDisabled, true, false},
    };
    for (const PointerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty stage, so no panel of the previous row can catch the
        // pointer.
        Stage::Reset();
        Stage* stage = Stage::Instance();
        // The scene camera looks away from the origin so screen and world points differ.
        engine::Camera* scene = SceneCamera(37, -21);
        // Without this link the scene camera still exists, but the stage's camera isn't stacked on
        // it, and world panels can't be hit.
        if (c.change != Change::NoSceneCamera) scene->AddToStack(stage->GetCamera());
        auto* go = engine::GameObject::Create("holder");
        go->GetTransform()->SetPosition({120, 80, 0});
        engine::ui::Container* parent = stage->GetRoot();
        Panel* panel = nullptr;
        if (c.where != Where::RootView) {
            auto p = std::make_unique<Panel>(go, "panel");
            p->renderMode = c.where == Where::ScreenPanel ? engine::ui::RenderMode::ScreenSpaceOverlay
                                                          : engine::ui::RenderMode::WorldSpace;
            // UI positions count down from the top left corner, so this is the screen point (100,
            // 500) used as the origin below.
            if (c.where == Where::ScreenPanel) p->SetPosition(100, 100);
            panel = stage->AddChildByPanelOrder(std::move(p));
            parent = panel;
        }
        // A zero-sized holder with a 40 x 30 element in it, 10 px right and down of the panel's origin.
        auto* holder = parent->Add<engine::ui::Container>("holder");
        auto* element = holder->Add<engine::ui::Element>("button");
        element->SetPosition(10, 10);
        element->SetSize(40, 30);
        engine::BoxCollider2D* collider = nullptr;
        if (c.where == Where::ColliderPanel) {
            // From here on the panel is hit only through hitCollider; its rectangle no longer
            // counts, as the case on the rectangle only checks.
            panel->hitTestMode = engine::ui::HitTestMode::Raycast;
            collider = go->AddComponent<engine::BoxCollider2D>();
            collider->SetSize({4, 4});
            // The collider is centred on (70, 80) in the world, 50 pixels left of the panel's
            // origin, and reaches 2 units each way.
            collider->SetOffset({-50, 0});  // away from the rectangle
            panel->hitCollider = collider;
        }
        // Applied last, so that the change acts on a finished setup and nothing later overwrites
        // it.
        switch (c.change) {
            case Change::SizedHolder: holder->SetSize(100, 50); break;
            case Change::SizedPanel: panel->SetSize(100, 50); break;
            case Change::PanelUntouchable: panel->touchable = false; break;
            case Change::ChildUntouchable: element->touchable = false; break;
            case Change::PanelHidden: panel->visible = false; break;
            case Change::ChildHidden: element->visible = false; break;
            case Change::ObjectInactive: go->SetActive(false); break;
            case Change::ColliderDisabled: collider->SetEnabled(false); break;
            // None needs no work, and NoSceneCamera was dealt with when the cameras were stacked.
            default: break;
        }
        // The panel's origin on the screen (pixels, y up), then a point on or beside the element.
        engine::Vector2 origin{0, 600};
        if (c.where == Where::ScreenPanel) origin = {100, 500};
        if (c.where == Where::WorldPanel || c.where == Where::ColliderPanel) {
            // With the camera at (37, -21) in the middle of 800 x 600, the origin lands on (400 +
            // 83, 300 + 101) = (483, 401), well away from its world position.
            const engine::Vector3 s = scene->WorldToScreenPoint({120, 80, 0});
            origin = {s.x, s.y};
        }
        // The element covers 10 to 50 across and 10 to 40 down. The first point is inside it; the
        // second, at 60, is past its right edge but still inside a holder or panel sized 100 x 50,
        // which is what the sized cases need.
        engine::Vector2 onElement{origin.x + 20, origin.y - 20}, besideElement{origin.x + 60, origin.y - 20};
        if (c.where == Where::ColliderPanel) {
            // One unit inside the collider from its centre: the world point (71, 79), which is
            // (434, 400) on the screen.
            const engine::Vector3 s = scene->WorldToScreenPoint({120 - 50 + 1, 80 - 1, 0});
            // On the collider, or on the rectangle only.
            PointAt(c.pointerOnTarget ? engine::Vector2{s.x, s.y} : onElement);
        } else {
            PointAt(c.pointerOnTarget ? onElement : besideElement);
        }
        // Input and the stage are separate ways to ask the same question, and they have to agree.
        EXPECT_EQ(engine::Input::IsPointerOverUI(), c.expected);
        EXPECT_EQ(stage->IsTouchOnUI(), c.expected);
        Stage::Reset();
        // The stage doesn't remove these objects, and a leftover scene camera or collider could
        // affect the next case.
        engine::Object::DestroyImmediate(go);
        engine::Object::DestroyImmediate(scene->GetGameObject());
    }
}

TEST_F(StagePointerTest, TextTexturesLeaveTheCacheWithTheirTextField) {
    Stage* stage = Stage::Instance();
    auto* painter = stage->GetCamera()->GetGameObject()->GetComponent<engine::ui::StagePainter>();
    ASSERT_NE(painter, nullptr);
    auto* kept = stage->GetRoot()->Add<engine::ui::TextField>("kept");
    kept->SetText("kept");
    auto* gone = stage->GetRoot()->Add<engine::ui::TextField>("gone");
    gone->SetText("gone");
    engine::DrawList list;
    // The cache is brought up to date by drawing, so each count below is read after a draw.
    auto draw = [&] {
        list.Clear();
        list.Begin(engine::Matrix4x4::Identity(), 400, 300, 800, 600, {0, 0, 1});
        painter->Draw(list);
    };
    draw();
    EXPECT_EQ(painter->CachedTextCount(), 2u);
    // Hidden or off the stage, a text field that still exists keeps its texture for its return.
    kept->visible = false;
    // RemoveChild hands ownership back. Holding the result keeps the field alive off the stage,
    // and its texture must stay with it.
    std::unique_ptr<engine::ui::Element> offStage = stage->GetRoot()->RemoveChild(gone);
    draw();
    EXPECT_EQ(painter->CachedTextCount(), 2u);
    // This destroys the field; its texture is dropped at the next draw.
    offStage.reset();
    draw();
    EXPECT_EQ(painter->CachedTextCount(), 1u);
    kept->visible = true;
    // New text has to replace the field's old texture, or the count would rise to 2 with each
    // change of text adding one more.
    kept->SetText("again");
    draw();
    EXPECT_EQ(painter->CachedTextCount(), 1u);
    // The returned owner is reset at once, which destroys the field, so kept must not be used
    // after this.
    stage->GetRoot()->RemoveChild(kept).reset();
    draw();
    EXPECT_EQ(painter->CachedTextCount(), 0u);
}
