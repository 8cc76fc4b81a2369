/*
 * Calls a VIror::SceneEventHandler by hand and checks what reaches the listeners on the shared
 * SceneContext::EventManager. A touch call updates the one SceneInputEvent the handler keeps and
 * posts it; a listener may write back into it, and OnTouchMove returns a result that depends on
 * that. RecordSceneEvents has to come before the touch calls, since posted and PostedKeys hold
 * what was heard from then on.
 */
#include <gmock/gmock.h>

#include "VIror/Scene/SceneEvent.h"
#include "VIror/Scene/SceneEventHandler.h"
#include "common/SceneFixture.h"

using VIror::SceneEvent;

class SceneEventHandler : public testing_support::SceneTest {};

TEST_F(SceneEventHandler, EventKeysAreTheSystemsOwn) {
    // A text can't be derived from its constant: SceneTouchBegin and SceneTouchMove have "State"
    // in their texts, SceneTouchBeginMove and SceneTouchEnd do not.
    EXPECT_STREQ(SceneEvent::SceneStateEnter, "SceneStateEnter");
    EXPECT_STREQ(SceneEvent::SceneStateLeave, "SceneStateLeave");
    EXPECT_STREQ(SceneEvent::SceneTouchBegin, "SceneStateTouchBegin");
    EXPECT_STREQ(SceneEvent::SceneTouchBeginMove, "SceneTouchBeginMove");
    EXPECT_STREQ(SceneEvent::SceneTouchMove, "SceneStateTouchMove");
    EXPECT_STREQ(SceneEvent::SceneTouchEnd, "SceneTouchEnd");
    EXPECT_STREQ(SceneEvent::SceneTouchCancel, "SceneTouchCancel");
    EXPECT_STREQ(SceneEvent::SceneTouchLongTouch, "SceneTouchLongTouch");
    EXPECT_STREQ(SceneEvent::BuildingMove, "BuildingMove");
    EXPECT_STREQ(SceneEvent::ModifyPreViewOnChange, "ModifyPreViewOnChange");
    EXPECT_STREQ(SceneEvent::ModifyTouchEnd, "ModifyTouchEnd");
}

TEST_F(SceneEventHandler, PayloadIsReusedAndRefreshedPerEvent) {
    RecordSceneEvents({SceneEvent::SceneTouchBegin, SceneEvent::SceneTouchBeginMove, SceneEvent::SceneTouchMove,
                       SceneEvent::SceneTouchEnd, SceneEvent::SceneTouchCancel, SceneEvent::SceneTouchLongTouch});
    std::vector<VIror::SceneInputEvent*> payloads;
    VIror::SceneContext::EventManager.AddEventListener(
        SceneEvent::SceneTouchMove, VIror::EventCallback1([&](VIror::EventContext* c) {
            auto* e = std::any_cast<VIror::SceneInputEvent*>(c->data);
            payloads.push_back(e);
            EXPECT_FALSE(e->preventCameraMove);  // cleared before each event
            e->preventCameraMove = true;
        }));
    input->Press(0, {12, 34});
    Frames(1);
    VIror::SceneEventHandler h;
    h.OnTouchBegin();
    EXPECT_EQ(h.GetSceneInputEvent()->screenPos, (engine::Vector3{12, 34, 0}));
    h.OnTouchMovePinch();  // posts nothing, but the press has moved now
    // True because the listener set preventCameraMove during the event; with no listener the same
    // call returns false.
    EXPECT_TRUE(h.OnTouchMove());
    EXPECT_TRUE(h.OnTouchMove());
    h.OnTouchLongTouch();
    h.OnTouchCancel();
    h.OnTouchEnd();
    EXPECT_THAT(PostedKeys(), ::testing::ElementsAre("SceneStateTouchBegin", "SceneStateTouchMove", "SceneStateTouchMove",
                                                     "SceneTouchLongTouch", "SceneTouchCancel", "SceneTouchEnd"));
    // The records keep hasMoved as it was at each event, so entry 0 still reads false after the
    // shared payload has turned true.
    EXPECT_FALSE(posted[0].hasMoved);
    EXPECT_TRUE(posted[1].hasMoved);
    EXPECT_TRUE(posted.back().hasMoved);
    ASSERT_EQ(payloads.size(), 2u);
    // Both moves carried the same object, so a listener that needs a value later must copy it and
    // not keep the pointer.
    EXPECT_EQ(payloads[0], payloads[1]);
    EXPECT_EQ(payloads[0], h.GetSceneInputEvent());
}

TEST_F(SceneEventHandler, WithoutListenersAMoveStepPans) {
    VIror::SceneEventHandler h;
    EXPECT_FALSE(h.OnTouchMove());
    h.OnTouchFirstMove();
    EXPECT_TRUE(h.GetSceneInputEvent()->hasMoved);
    h.OnTouchBegin();
    EXPECT_FALSE(h.GetSceneInputEvent()->hasMoved);
}
