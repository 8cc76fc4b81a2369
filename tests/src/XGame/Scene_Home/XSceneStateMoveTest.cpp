// The move states: drag under the finger cell by cell, edge scrolling, keeping the target in view
// while the camera pans, and targets that cannot be moved.
#include <gtest/gtest.h>

#include "HomeSceneFixture.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneEvent.h"
#include "XGame/Scene_Home/Building/BuildingViewComp.h"
#include "XGame/Scene_Home/State/XSceneStateMoveBuilding.h"
#include "XGame/Scene_Home/State/XSceneStateMoveGameObject.h"
#include "engine/core/LogCapture.h"

using engine::Vector3, engine::Vector3Int;
using VIror::BuildingComp, VIror::BuildingPlaceType, VIror::SceneContext, VIror::SceneInputEvent;

class MoveStates : public testing_support::HomeSceneTest {
public:
    int moves = 0;
    void SetUp() override {
        HomeSceneTest::SetUp();
        MakeHome(testing_support::HomeSceneData::Empty(0, 0, 40, 40));
        ASSERT_NE(Block(), nullptr);
        SceneContext::EventManager.AddEventListener(VIror::SceneEvent::BuildingMove,
                                                    VIror::EventCallback1([this](VIror::EventContext*) { ++moves; }));
    }
    void TearDown() override {
        VIror::GameContext::MoveStateTarget.Reset();
        HomeSceneTest::TearDown();
    }
    BuildingComp* Viewed(Vector3Int cell) {
        BuildingComp* b = Building(cell, {1, 1, 1}, BuildingPlaceType::Land);
        auto* view = b->GetGameObject()->AddComponent<VIror::BuildingViewComp>();
        view->SetRenderNode(engine::GameObject::Create("Render", b->GetTransform()));
        home->AddTouchTargetCell(b);
        return b;
    }
    Vector3 ScreenOf(Vector3Int cell) const { return home->WorldToScreen(home->GetCellCenterWorld(cell)); }
    SceneInputEvent At(Vector3 p) const {
        SceneInputEvent e;
        e.screenPos = {p.x, p.y, 0};
        return e;
    }
};

TEST_F(MoveStates, DragFollowsTheFingerOncePerCellAndTheFirstDragAlwaysMoves) {
    const Vector3Int start = home->ScreenToCell({400, 300, 0});
    BuildingComp* b = Viewed(start);
    VIror::GameContext::MoveStateTarget = b->GetGameObject();
    VIror::XSceneStateMoveBuilding state;
    state.Enter();
    auto press = At(ScreenOf(start));
    state.OnTouchBegin(press);
    ASSERT_TRUE(state.IsDragging());
    EXPECT_FALSE(state.IsPanning());
    auto same = At(ScreenOf(start));
    EXPECT_TRUE(state.OnTouchMove(same));  // its own cell: still a step, since the remembered cell is none
    EXPECT_EQ(moves, 1);
    EXPECT_TRUE(state.OnTouchMove(same));
    EXPECT_EQ(moves, 1);
    const Vector3Int next{start.x + 1, start.y, 0};
    auto there = At(ScreenOf(next));
    EXPECT_TRUE(state.OnTouchMove(there));
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(b->GetCellPosition(), next);
    EXPECT_FALSE(SceneContext::CameraAutoMove);
}

TEST_F(MoveStates, EdgeScrollingByWhereTheFingerIs) {
    struct Case {
        Vector3 p;
        bool scroll;
        Vector3 dir;
    } cases[] = {
        {{400, 300, 0}, false, {}},
        {{10, 300, 0}, true, {-3, 0, 0}},
        {{790, 590, 0}, true, {3, 3, 0}},
        {{770, 300, 0}, true, {0, 0, 0}},  // exactly on the far edge: outside, but no step on x
        {{400, 5, 0}, true, {0, -3, 0}},
    };
    BuildingComp* b = Viewed(home->ScreenToCell({400, 300, 0}));
    VIror::GameContext::MoveStateTarget = b->GetGameObject();
    for (const auto& c : cases) {
        VIror::XSceneStateMoveBuilding state;
        state.Enter();
        auto press = At(ScreenOf(b->GetCellPosition()));
        state.OnTouchBegin(press);
        ASSERT_TRUE(state.IsDragging());
        SceneContext::CameraMoveDir = {9, 9, 9};
        auto move = At(c.p);
        EXPECT_TRUE(state.OnTouchMove(move));
        EXPECT_EQ(SceneContext::CameraAutoMove, c.scroll) << c.p.x << "," << c.p.y;
        if (c.scroll) {
            EXPECT_EQ(SceneContext::CameraMoveDir, c.dir) << c.p.x << "," << c.p.y;
        }
        auto end = At(c.p);
        state.OnTouchEnd(end);
        EXPECT_FALSE(SceneContext::CameraAutoMove);
    }
}

TEST_F(MoveStates, PanningNudgesAnObjectOutOfViewBackAndLeavesOneInView) {
    BuildingComp* b = Viewed(home->ScreenToCell({400, 300, 0}));
    VIror::GameContext::MoveStateTarget = b->GetGameObject();
    VIror::XSceneStateMoveBuilding state;
    state.Enter();
    auto elsewhere = At({100, 100, 0});
    state.OnTouchBegin(elsewhere);
    ASSERT_TRUE(state.IsPanning());
    const Vector3Int before = b->GetCellPosition();
    EXPECT_FALSE(state.OnTouchMove(elsewhere));
    EXPECT_EQ(b->GetCellPosition(), before);
    EXPECT_EQ(moves, 0);

    // Just below the screen: the bottom, left and right probes are out, the top one (two cells
    // beyond) is in, so the building steps by (+1, +1).
    const Vector3Int low = home->ScreenToCell({400, -5, 0});
    b->SetCellPosition(low);
    EXPECT_FALSE(state.OnTouchMove(elsewhere));
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(b->GetCellPosition(), (Vector3Int{low.x + 1, low.y + 1, 0}));

    // Far off the bottom-left every probe is out: the contributions cancel, and the building is
    // set to its own cell and posts all the same.
    const Vector3Int far = home->ScreenToCell({-2000, -2000, 0});
    b->SetCellPosition(far);
    EXPECT_FALSE(state.OnTouchMove(elsewhere));
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(b->GetCellPosition(), far);

    // The object state moves any object by its grid-local position.
    auto* plain = engine::GameObject::Create("Tree", home->GetGrid()->GetTransform());
    plain->GetTransform()->SetLocalPosition(home->CellToLocalCenter(low));
    VIror::GameContext::MoveStateTarget = plain;
    VIror::XSceneStateMoveGameObject objectState;
    objectState.Enter();
    objectState.OnTouchBegin(elsewhere);
    ASSERT_TRUE(objectState.IsPanning());
    EXPECT_FALSE(objectState.OnTouchMove(elsewhere));
    EXPECT_EQ(home->LocalToCell(plain->GetTransform()->GetLocalPosition()), (Vector3Int{low.x + 1, low.y + 1, 0}));
}

TEST_F(MoveStates, TargetsThatCannotMoveAreSkippedWithOneError) {
    auto* deco = engine::GameObject::Create("Deco", home->GetDynamicRoot()->GetTransform());
    VIror::GameContext::MoveStateTarget = deco;
    VIror::XSceneStateMoveBuilding state;
    state.Enter();
    auto press = At({400, 300, 0});
    state.OnTouchBegin(press);  // not the target under the finger: panning
    engine::LogCapture log;
    deco->GetTransform()->SetLocalPosition({-500, -500, 0});
    for (int i = 0; i < 5; ++i) state.OnTouchMove(press);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    EXPECT_EQ(moves, 0);

    // No target: presses clear both flags and moves answer false.
    VIror::GameContext::MoveStateTarget.Reset();
    state.OnTouchBegin(press);
    EXPECT_FALSE(state.IsDragging());
    EXPECT_FALSE(state.IsPanning());
    EXPECT_FALSE(state.OnTouchMove(press));
}
