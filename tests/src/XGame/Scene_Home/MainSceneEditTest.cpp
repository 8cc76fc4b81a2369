// The home scene's edit wiring: the camera's touches reach the edit state machine, the state
// machine steps only while the scene is current, and touch queries try the moved building first.
#include <gmock/gmock.h>

#include "HomeSceneFixture.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/SceneContext.h"
#include "XGame/Scene_Home/Building/BuildingViewComp.h"
#include "XGame/Scene_Home/State/XSceneStateMrg.h"
#include "engine/physics2d/BoxCollider2D.h"

using engine::Vector3, engine::Vector3Int;
using VIror::BuildingComp, VIror::BuildingPlaceType;

namespace {

struct Counting : VIror::XSceneStateBase {
    int begins = 0, moves = 0, ends = 0, updates = 0;
    void OnTouchBegin(VIror::SceneInputEvent&) override { ++begins; }
    bool OnTouchMove(VIror::SceneInputEvent&) override {
        ++moves;
        return true;
    }
    void OnTouchEnd(VIror::SceneInputEvent&) override { ++ends; }
    void Update() override { ++updates; }
};

class MainSceneEdit : public testing_support::HomeSceneTest {
public:
    void SetUp() override {
        HomeSceneTest::SetUp();
        MakeHome(testing_support::HomeSceneData::Empty(0, 0, 20, 20));
    }
    void TearDown() override {
        VIror::GameContext::MoveStateTarget.Reset();
        HomeSceneTest::TearDown();
    }
    // A building whose render node has a box collider of the given world size at its origin.
    BuildingComp* WithCollider(Vector3Int cell, float y) {
        BuildingComp* b = Building(cell, {1, 1, 1}, BuildingPlaceType::Land);
        b->GetTransform()->SetLocalPosition({0, y, 0});
        auto* view = b->GetGameObject()->AddComponent<VIror::BuildingViewComp>();
        auto* node = engine::GameObject::Create("Render", b->GetTransform());
        node->AddComponent<engine::BoxCollider2D>()->SetSize({4, 4});
        view->SetRenderNode(node);
        home->AddTouchTarget(b);
        home->AddTouchTargetCell(b);
        return b;
    }
};

TEST_F(MainSceneEdit, CameraTouchesReachTheStateMachineWhichStepsOnlyWhileCurrent) {
    ASSERT_NE(home->GetInputStateMrg(), nullptr);
    auto state = std::make_shared<Counting>();
    home->GetInputStateMrg()->SetState(state);
    Frames(1);
    EXPECT_EQ(state->updates, 1);
    input->Press(0, {400, 300});
    Frames(1);
    input->Move(0, {460, 300});
    Frames(1);
    input->Move(0, {520, 300});
    Frames(1);
    input->Release(0, {520, 300});
    Frames(1);
    EXPECT_EQ(state->begins, 1);
    EXPECT_GE(state->moves, 1);
    EXPECT_EQ(state->ends, 1);

    // Another current scene: the home scene keeps running but its state machine waits.
    const int updates = state->updates;
    VIror::SceneContext::CurrentTilemapSceneRaw.Reset();
    Frames(3);
    EXPECT_EQ(state->updates, updates);
}

TEST_F(MainSceneEdit, TouchQueriesTryTheMovedBuildingFirstForBuildingsOnly) {
    BuildingComp* lower = WithCollider({5, 5, 0}, -1);  // sorts first in the registry
    BuildingComp* moved = WithCollider({5, 5, 0}, 0);
    const Vector3 point = moved->GetTransform()->GetPosition();
    ASSERT_EQ(home->GetTouchTarget(point, 1), lower->GetGameObject());
    VIror::GameContext::MoveStateTarget = moved->GetGameObject();
    struct Case {
        int mask;
        BuildingComp* point;
        BuildingComp* cell;
    } cases[] = {{1, moved, moved}, {-1, lower, lower}, {2, nullptr, nullptr}};
    for (const auto& c : cases) {
        auto want = [](BuildingComp* b) { return b ? b->GetGameObject() : nullptr; };
        EXPECT_EQ(home->GetTouchTarget(point, c.mask), want(c.point)) << c.mask;
        EXPECT_EQ(home->GetTouchTargetByCell({5, 5, 0}, c.mask), want(c.cell)) << c.mask;
    }
    // A moved object without BuildingComp: the registry answers.
    VIror::GameContext::MoveStateTarget = engine::GameObject::Create("Deco");
    EXPECT_EQ(home->GetTouchTarget(point, 1), lower->GetGameObject());
}

}  // namespace
