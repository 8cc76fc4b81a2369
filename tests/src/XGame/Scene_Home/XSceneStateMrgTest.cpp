// The edit state machine: switches by request at the next step, touch routing and the events it
// posts, and a failed switch.
#include <gmock/gmock.h>

#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneEvent.h"
#include "XGame/Scene_Home/State/XSceneStateMrg.h"
#include "XGame/Scene_Home/State/XSceneStateNormal.h"
#include "common/SceneFixture.h"

using ::testing::ElementsAre;
using VIror::SceneEvent, VIror::SceneInputEvent, VIror::XSceneStateBase, VIror::XSceneStateMrg;

namespace {

// One list takes both the state calls and the enter and leave events, so a single comparison shows
// their order relative to each other.
std::vector<std::string> g_log;

// Stands in for a real state: each override appends its name and the call to g_log. The two flags
// set what OnTouchMove answers and whether Leave fails.
struct Recorder : XSceneStateBase {
    std::string name;
    bool moveAnswer = true;
    bool throwInLeave = false;
    explicit Recorder(std::string n) : name(std::move(n)) {}
    void Enter() override { g_log.push_back(name + ".Enter"); }
    void Leave() override {
        // Logged before the throw, so even a failed leave shows up in the log.
        g_log.push_back(name + ".Leave");
        if (throwInLeave) throw std::runtime_error("leave failed");
    }
    void Update() override { g_log.push_back(name + ".Update"); }
    void OnTouchBegin(SceneInputEvent&) override { g_log.push_back(name + ".Begin"); }
    bool OnTouchMove(SceneInputEvent&) override {
        g_log.push_back(name + ".Move");
        return moveAnswer;
    }
    void OnTouchEnd(SceneInputEvent&) override { g_log.push_back(name + ".End"); }
    void OnTouchLongTouch(SceneInputEvent&) override { g_log.push_back(name + ".Long"); }
};

class XSceneStateMrgTest : public testing_support::SceneTest {
protected:
    XSceneStateMrg mgr;
    // Recorders are held as shared pointers because the manager takes its states that way; the
    // tests keep their own handle to flip the flags while a state is current.
    std::shared_ptr<Recorder> a = std::make_shared<Recorder>("A"), b = std::make_shared<Recorder>("B");
    void SetUp() override {
        SceneTest::SetUp();
        g_log.clear();
        for (const char* key : {SceneEvent::SceneStateEnter, SceneEvent::SceneStateLeave})
            VIror::SceneContext::EventManager.AddEventListener(key, VIror::EventCallback1([key](VIror::EventContext* c) {
                // any_cast needs the exact stored type, so the event must carry a pointer to the
                // base class; a pointer to a derived state would throw here.
                auto s = std::any_cast<std::shared_ptr<XSceneStateBase>>(c->data);
                auto* r = dynamic_cast<Recorder*>(s.get());
                g_log.push_back(std::string(key) + ":" + (r ? r->name : "normal"));
            }));
        RecordSceneEvents({SceneEvent::SceneTouchBegin, SceneEvent::SceneTouchBeginMove, SceneEvent::SceneTouchMove,
                           SceneEvent::SceneTouchEnd, SceneEvent::SceneTouchCancel, SceneEvent::SceneTouchLongTouch});
    }
    // Sends each of the six touches once and passes the answer of OnTouchMove back through the
    // parameter.
    void AllTouches(bool& moveAnswer) {
        mgr.OnTouchBegin();
        mgr.OnTouchFirstMove();
        moveAnswer = mgr.OnTouchMove();
        mgr.OnTouchLongTouch();
        mgr.OnTouchCancel();
        mgr.OnTouchEnd();
    }
};

TEST_F(XSceneStateMrgTest, RequestsTakeEffectAtTheNextStepInOrder) {
    mgr.Update();  // nothing set: nothing happens
    EXPECT_TRUE(g_log.empty());
    mgr.SetState(a);
    mgr.SetState(b);  // replaces the first request
    EXPECT_TRUE(g_log.empty());
    mgr.Update();
    EXPECT_THAT(g_log, ElementsAre("B.Enter", "SceneStateEnter:B", "B.Update"));
    g_log.clear();
    mgr.SetState(nullptr);  // no request
    mgr.Update();
    EXPECT_THAT(g_log, ElementsAre("B.Update"));
    g_log.clear();
    mgr.SetState(b);  // the current state: no events, and no Update this one step
    mgr.Update();
    EXPECT_TRUE(g_log.empty());
    // A switch between two states runs in one step: leave, leave event, enter, enter event, and
    // then the new state's Update.
    mgr.SetState(a);
    mgr.Update();
    EXPECT_THAT(g_log, ElementsAre("B.Leave", "SceneStateLeave:B", "A.Enter", "SceneStateEnter:A", "A.Update"));
    EXPECT_EQ(mgr.GetCurrentState(), a);
}

// The first move and the cancel only post events, so they have no entry in calls. Without a state
// just these two are posted, and OnTouchMove answers false.
TEST_F(XSceneStateMrgTest, TouchesReachTheCurrentStateAfterTheirEvents) {
    struct Case {
        const char* what;
        bool setNormal, setRecorder;
        std::vector<std::string> keys;
        std::vector<std::string> calls;
        bool move;
    } cases[] = {
        {"no state", false, false, {"SceneTouchBeginMove", "SceneTouchCancel"}, {}, false},
        {"normal", true, false,
         {"SceneStateTouchBegin", "SceneTouchBeginMove", "SceneStateTouchMove", "SceneTouchLongTouch", "SceneTouchCancel", "SceneTouchEnd"},
         {},
         false},
        {"recorder", false, true,
         {"SceneStateTouchBegin", "SceneTouchBeginMove", "SceneStateTouchMove", "SceneTouchLongTouch", "SceneTouchCancel", "SceneTouchEnd"},
         {"A.Begin", "A.Move", "A.Long", "A.End"},
         true},
    };
    for (const auto& c : cases) {
        // A new manager for each row, so no state carries over from the row before.
        XSceneStateMrg m;
        if (c.setNormal) m.SetState(std::make_shared<VIror::XSceneStateNormal>());
        if (c.setRecorder) m.SetState(a);
        m.Update();
        // Cleared after the Update that enters the state, so only what the touches cause is
        // compared.
        posted.clear();
        g_log.clear();
        m.OnTouchBegin();
        m.OnTouchFirstMove();
        const bool move = m.OnTouchMove();
        m.OnTouchLongTouch();
        m.OnTouchCancel();
        m.OnTouchEnd();
        // Keeps the touch calls alone: names with ".Update" and event entries, which contain a
        // colon, are dropped.
        std::erase_if(g_log, [](const std::string& s) { return s.find(".Update") != std::string::npos || s.find(':') != std::string::npos; });
        EXPECT_EQ(PostedKeys(), c.keys) << c.what;
        EXPECT_EQ(g_log, c.calls) << c.what;
        EXPECT_EQ(move, c.move) << c.what;
    }
}

// The exception from Leave passes out through Update. By then the request has been taken, so B is
// not entered by a later step unless it is requested again.
TEST_F(XSceneStateMrgTest, AFailedSwitchLeavesTheLeftStateCurrentAndDeaf) {
    mgr.SetState(a);
    mgr.Update();
    a->throwInLeave = true;
    mgr.SetState(b);
    EXPECT_THROW(mgr.Update(), std::runtime_error);
    EXPECT_EQ(mgr.GetCurrentState(), a);  // the request is gone, A stays current, already left
    g_log.clear();
    posted.clear();
    // Starts as true so that the false expected below must come from the manager.
    bool move = true;
    AllTouches(move);
    mgr.Update();
    EXPECT_TRUE(g_log.empty());  // A hears no touch and no update
    EXPECT_FALSE(move);
    // Unlike a manager with no state, which posts two events for the same touches, this one still
    // has a current state and posts all six.
    EXPECT_EQ(posted.size(), 6u);  // the events are still posted
    a->throwInLeave = false;
    mgr.SetState(b);
    mgr.Update();  // the next switch leaves A as any current state
    EXPECT_THAT(g_log, ElementsAre("A.Leave", "SceneStateLeave:A", "B.Enter", "SceneStateEnter:B", "B.Update"));
}

}  // namespace
