/*
 * Checks how listeners are registered under event names, compared with each other and run. Adding
 * an equal listener again moves it to the end instead of doubling it, so what makes two callbacks
 * equal matters as much as their order. Additions, removals and clears made while an event is
 * being dispatched do not disturb that dispatch. The context passed to listeners comes from a pool
 * and is emptied after use, so it is valid only during the call.
 */
#include "VIror/Core/Event/EventManager.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using VIror::EventCallback1, VIror::EventContext;

class EventManager : public ::testing::Test {
protected:
    VIror::EventManager events;
    std::vector<std::string> calls;

    // A listener that records its tag and the event it saw.
    EventCallback1 Recorder(std::string tag) {
        // Keep the returned callback in a variable when the same listener is to be removed or
        // added again.
        return EventCallback1([this, tag](EventContext* c) {
            // The payload must be exactly a std::string, so dispatches wrap their literals; a bare
            // literal would make any_cast throw. A dash stands for no payload.
            std::string payload = c->data.has_value() ? std::any_cast<std::string>(c->data) : "-";
            calls.push_back(tag + ":" + c->type + ":" + payload);
        });
    }
};

namespace {
struct Target {
    int hits = 0;
    void OnEvent(EventContext*) { ++hits; }
};
// Global because a plain function cannot capture a counter; a test must reset it before counting.
int g_freeHits = 0;
void FreeListener(EventContext*) { ++g_freeHits; }
}  // namespace

TEST_F(EventManager, DispatchAnswersWhetherTheNameEverHadAGroup) {
    EXPECT_FALSE(events.DispatchEvent("never"));
    auto a = Recorder("a");
    events.AddEventListener("name", a);
    events.RemoveEventListener("name", a);
    // The group outlives its last listener, so true means that the name is known, not that
    // anything ran.
    EXPECT_TRUE(events.DispatchEvent("name"));
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(events.DispatchEvent("Name"));  // exact comparison
}

TEST_F(EventManager, ListenersRunInOrderAndReAddingMovesToTheEnd) {
    auto a = Recorder("a"), b = Recorder("b");
    events.AddEventListener("e", a);
    events.AddEventListener("e", b);
    // Adding a again takes it from the front and puts it behind b.
    events.AddEventListener("e", a);
    events.DispatchEvent("e", std::string("p"));
    EXPECT_THAT(calls, testing::ElementsAre("b:e:p", "a:e:p"));
}

TEST_F(EventManager, SameMethodOnSameTargetIsOneListener) {
    Target t, other;
    events.AddEventListener("e", EventCallback1(&t, &Target::OnEvent));
    // Built separately, yet equal to the one above because target and method match. The same
    // method on another object is a different listener.
    events.AddEventListener("e", EventCallback1(&t, &Target::OnEvent));
    events.AddEventListener("e", EventCallback1(&other, &Target::OnEvent));
    events.AddEventListener("e", &FreeListener);
    events.DispatchEvent("e");
    EXPECT_EQ(t.hits, 1);
    EXPECT_EQ(other.hits, 1);
    events.RemoveEventListener("e", EventCallback1(&t, &Target::OnEvent));
    events.RemoveEventListener("e", &FreeListener);
    // The first dispatch already ran the free function, so the counter restarts before its removal
    // is checked.
    g_freeHits = 0;
    events.DispatchEvent("e");
    EXPECT_EQ(t.hits, 1);
    EXPECT_EQ(other.hits, 2);
    EXPECT_EQ(g_freeHits, 0);
}

TEST_F(EventManager, KeyedCallbacksAreEqualWhenTheirKeysAre) {
    int owner = 0, hits = 0;
    // Each call makes a new lambda, and lambdas cannot be compared, so the owner's address and the
    // key identify the callback.
    auto make = [&](std::uintptr_t key) { return EventCallback1([&](EventContext*) { ++hits; }, &owner, key); };
    events.AddEventListener("e", make(42));
    events.AddEventListener("e", make(42));
    events.DispatchEvent("e");
    EXPECT_EQ(hits, 1);
    events.RemoveEventListener("e", make(42));
    events.DispatchEvent("e");
    EXPECT_EQ(hits, 1);
}

TEST_F(EventManager, ChangesDuringADispatchTakeEffectFromTheNextOne) {
    // Declared before it is assigned so that the lambda can refer to its own callback, which it
    // captures by reference.
    EventCallback1 self;
    auto late = Recorder("late");
    self = EventCallback1([&](EventContext*) {
        calls.push_back("self");
        events.RemoveEventListener("e", self);
        // Added while the event is running, so it is first heard in the second dispatch.
        events.AddEventListener("e", late);
    });
    events.AddEventListener("e", self);
    events.DispatchEvent("e");
    EXPECT_THAT(calls, testing::ElementsAre("self"));
    calls.clear();
    events.DispatchEvent("e");
    EXPECT_THAT(calls, testing::ElementsAre("late:e:-"));
}

TEST_F(EventManager, ClearFromInsideAListenerWaitsForTheDispatchToEnd) {
    auto after = Recorder("after"), addedLater = Recorder("addedLater");
    events.AddEventListener("other", Recorder("other"));
    events.AddEventListener("e", [&](EventContext*) {
        // The clear is only noted here. The listener after this one still runs, and the one added
        // on the next line is wiped too, because the clear happens when the dispatch ends.
        events.ClearEvent();
        events.AddEventListener("e", addedLater);
    });
    events.AddEventListener("e", after);
    events.DispatchEvent("e");
    EXPECT_THAT(calls, testing::ElementsAre("after:e:-"));
    calls.clear();
    events.DispatchEvent("e");
    events.DispatchEvent("other");
    EXPECT_TRUE(calls.empty());
    // Clearing empties the group but does not delete it.
    EXPECT_EQ(events.TryGetEventGroup("e")->Count(), 0);
}

TEST_F(EventManager, NestedDispatchGetsItsOwnContextAndTheOuterOneIsUndisturbed) {
    EventContext* kept = nullptr;
    events.AddEventListener("outer", [&](EventContext* c) {
        // Kept past the call only to look at the pooled object afterwards; by then its contents
        // are gone.
        kept = c;
        // If both dispatches shared one context, the next line would read the inner type and
        // payload.
        events.DispatchEvent("inner", std::string("in"));
        calls.push_back("outer:" + c->type + ":" + std::any_cast<std::string>(c->data));
        EXPECT_EQ(c->sender, &events);
    });
    events.AddEventListener("inner", Recorder("i"));
    events.DispatchEvent("outer", std::string("out"));
    EXPECT_THAT(calls, testing::ElementsAre("i:inner:in", "outer:outer:out"));
    // The context went back to the pool cleared.
    EXPECT_TRUE(kept->type.empty());
    EXPECT_FALSE(kept->data.has_value());
    EXPECT_EQ(kept->sender, nullptr);
}

TEST_F(EventManager, AThrowingListenerStopsTheDispatchAndAPendingClearStaysPending) {
    auto after = Recorder("after");
    bool shouldThrow = true;
    events.AddEventListener("e", [&](EventContext*) {
        events.ClearEvent();
        if (shouldThrow) throw std::runtime_error("listener failed");
    });
    events.AddEventListener("e", after);
    EXPECT_THROW(events.DispatchEvent("e"), std::runtime_error);
    EXPECT_TRUE(calls.empty());
    VIror::EventGroup* group = events.TryGetEventGroup("e");
    // The dispatching state must be undone on a throw as well, or the group would go on treating
    // changes as made during a dispatch.
    EXPECT_FALSE(group->IsDispatching());
    EXPECT_EQ(group->Count(), 2);  // the clear waits for a dispatch that ends normally
    shouldThrow = false;
    // This time the dispatch ends normally: the second listener runs first, then the pending clear
    // empties the group.
    events.DispatchEvent("e");
    EXPECT_THAT(calls, testing::ElementsAre("after:e:-"));
    EXPECT_EQ(group->Count(), 0);
}

TEST_F(EventManager, NullNamesAreRefused) {
    const char* none = nullptr;
    auto a = Recorder("a");
    // Without groups a null name is simply not found. Once a group exists, the same calls throw,
    // as the end of this test shows.
    EXPECT_FALSE(events.DispatchEvent(none));  // no groups yet
    EXPECT_NO_THROW(events.RemoveEventListener(none, a));
    try {
        events.AddEventListener(none, a);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "event type cant be null");
    }
    events.AddEventListener("x", a);
    EXPECT_THROW(events.DispatchEvent(none), std::invalid_argument);
    EXPECT_THROW(events.RemoveEventListener(none, a), std::invalid_argument);
}

TEST_F(EventManager, AListenerMayDestroyTheDispatchingManager) {
    auto owned = std::make_unique<VIror::EventManager>();
    int later = 0;
    // The first listener destroys the manager in the middle of its own dispatch. The second must
    // still run and the call must still return true, so the dispatch may not depend on the manager
    // to keep its listeners alive.
    owned->AddEventListener("done", [&](EventContext*) { owned.reset(); });
    owned->AddEventListener("done", [&](EventContext*) { ++later; });
    EXPECT_TRUE(owned->DispatchEvent("done"));
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(later, 1);
}
