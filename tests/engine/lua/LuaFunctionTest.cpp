// Delegates made from Lua functions: equality, the way back to Lua, errors, and disposal.
#include "engine/lua/LuaRef.h"

#include <gmock/gmock.h>

#include <thread>

#include "BridgeFixture.h"
#include "Samples.h"
#include "VIror/Core/Event/EventManager.h"

using ::testing::HasSubstr;

// The fixture shares its name with the reference type under test, so that type is spelled
// engine::lua::LuaFunction throughout.
class LuaFunction : public BridgeTest {};

// The two references to f are fetched separately and must still compare equal, because equality
// follows the Lua function and not the C++ object holding it. Listener removal depends on this.
TEST_F(LuaFunction, SameFunctionGivesEqualDelegatesAndComesBackAsItself) {
    Run("f = function(x) return x + 1 end g = function(x) return x end");
    auto f1 = env.GetGlobal<engine::lua::LuaFunction>("f");
    auto f2 = env.GetGlobal<engine::lua::LuaFunction>("f");
    auto g = env.GetGlobal<engine::lua::LuaFunction>("g");
    EXPECT_TRUE(f1 == f2);
    EXPECT_FALSE(f1 == g);
    EXPECT_EQ(f1.Call<int>(41), 42);

    auto counter = std::make_shared<samples::Counter>();
    env.SetGlobal("c", counter);
    Run(R"lua(
        c.callback = f
        assert(rawequal(c.callback, f))      -- handed back, it is the original function
        assert(c:RunCallback(1) == 2)
    )lua");
    // The same function is now called from C++ through the std::function member: 9 + 1 gives 10.
    EXPECT_EQ(counter->callback(9), 10);
    // A C++ function handed to Lua is callable there and comes back as the same std::function.
    counter->callback = [](int x) { return x * 3; };
    // Passing the C++ function through Lua and back must leave it working on both sides: 2 gives 6
    // and 3 gives 9 here, and 4 gives 12 from C++ below.
    Run("local cb = c.callback assert(cb(2) == 6) c.callback = cb assert(c:RunCallback(3) == 9)");
    EXPECT_EQ(counter->callback(4), 12);
}

// Each time onHit is passed, it is converted again, so adding it once and removing it work only if
// the resulting delegates compare equal. The recorded "hit:5" also shows that the payload stayed
// an integer, since a float would print as 5.0.
TEST_F(LuaFunction, EventListenersFromLuaAreRemovedByTheSameFunction) {
    auto events = std::make_shared<VIror::EventManager>();
    env.SetGlobal("events", events);
    Run(R"lua(
        seen = {}
        function onHit(ctx) seen[#seen + 1] = ctx.type .. ":" .. tostring(ctx.data) end
        events:AddEventListener("hit", onHit)
        events:AddEventListener("hit", onHit)       -- the same listener: still one
        assert(events:DispatchEvent("hit", 5))
        events:RemoveEventListener("hit", onHit)
        assert(events:DispatchEvent("hit", 6))      -- the group stays; nothing is called
        assert(#seen == 1 and seen[1] == "hit:5", table.concat(seen, ","))
        local payload = {}
        events:AddEventListener("table", function(ctx) assert(rawequal(ctx.data, payload)) got = true end)
        events:DispatchEvent("table", payload)       -- an `object` carries any Lua value unchanged
        assert(got and rawequal(events, events))
    )lua");
    // C++ dispatches reach the Lua listener with C++ payloads converted.
    Run("events:AddEventListener('cpp', function(ctx) fromCpp = ctx.data.x end)");
    events->DispatchEvent("cpp", engine::Vector3(7, 0, 0));
    // The x component reaches Lua as a float. Reading it as int works because 7.0 is a whole
    // number.
    EXPECT_EQ(env.GetGlobal<int>("fromCpp"), 7);
}

TEST_F(LuaFunction, ErrorsCrossBothWaysWithTheirMessages) {
    auto events = std::make_shared<VIror::EventManager>();
    env.SetGlobal("events", events);
    Run("events:AddEventListener('bad', function() error('listener failed') end)");
    // Both parts of the error are inspected, so it is caught here and not merely expected. The
    // exception has to pass through the C++ dispatcher with its message and traceback intact.
    try {
        events->DispatchEvent("bad");
        FAIL() << "no error";
    } catch (const engine::lua::ScriptError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("listener failed"));
        EXPECT_THAT(e.Traceback(), HasSubstr("stack traceback"));
    }
    // Lua -> C++ (dispatch) -> Lua (listener fails) -> C++ exception -> Lua error in the caller.
    EXPECT_THAT(ErrorOf("events:DispatchEvent('bad')"), HasSubstr("listener failed"));
    // pcall in the calling script must be able to catch an error that has crossed C++ on its way.
    // The method is called without the colon, so events is passed explicitly as its self argument.
    Run("local ok, e = pcall(events.DispatchEvent, events, 'bad') assert(not ok and e:find('listener failed'))");
    EXPECT_THAT(ErrorOf("samples.Counter():Throw('from C++')"), HasSubstr("from C++"));
    Run("local ok, e = pcall(function() samples.Counter():Throw('caught') end) assert(not ok and e:find('caught'))");
}

TEST_F(LuaFunction, DelegatesAndReferencesAreInertAfterDisposal) {
    auto events = std::make_shared<VIror::EventManager>();
    auto counter = std::make_shared<samples::Counter>();
    env.SetGlobal("events", events);
    env.SetGlobal("c", counter);
    Run("calls = 0 events:AddEventListener('e', function() calls = calls + 1 end) c.callback = function(x) return x end");
    // Both references are taken while the VM is alive and kept past its disposal.
    auto table = env.NewTable();
    auto fn = env.GetGlobal<engine::lua::LuaFunction>("print");
    env.Dispose();
    EXPECT_TRUE(env.IsDisposed());
    EXPECT_TRUE(events->DispatchEvent("e"));  // the listener is still there and does nothing
    // With no VM to run the function, the delegate returns the default for its result type, 0 for
    // int, and not the 5 it was given. The table read below follows the same rule.
    EXPECT_EQ(counter->callback(5), 0);
    EXPECT_FALSE(table.IsAlive());
    EXPECT_EQ(table.Get<int>("x"), 0);
    fn.Call();
    env.DoString("error('never runs')");  // nothing happens once the VM is gone
}

TEST_F(LuaFunction, DisposingFromInsideALuaCallIsRefused) {
    env.SetGlobal("c", std::make_shared<samples::Counter>());
    auto* self = &env;
    // Lua hands back a shared_ptr to the same counter, so the callback set here is the one the
    // script triggers.
    auto counter = env.GetGlobal<std::shared_ptr<samples::Counter>>("c");
    counter->callback = [self](int) {
        // The exception is consumed inside the callback, so the Lua call around it finishes
        // normally and its assert sees the 1.
        EXPECT_THROW(self->Dispose(), engine::Error);
        return 1;
    };
    Run("assert(c:RunCallback(0) == 1)");
    EXPECT_FALSE(env.IsDisposed());
}

TEST_F(LuaFunction, AnOwnerDestroyingTheVmDuringACallClosesItWhenTheCallEnds) {
    // A separate environment in a unique_ptr is used because the callback has to destroy its
    // owner, which the fixture's env does not allow. Unlike an explicit Dispose during a call,
    // this is not refused: closing is put off until the outermost call returns.
    auto owned = std::make_unique<engine::lua::LuaEnv>();
    auto counter = std::make_shared<samples::Counter>();
    owned->SetGlobal("c", counter);
    auto fn = owned->Eval<engine::lua::LuaFunction>("return function() return c:RunCallback(1) + 1 end");
    counter->callback = [&owned](int) {
        owned.reset();  // as a quit handler reached from a script might
        return 10;
    };
    // The callback returns 10 after its owner is gone, and the script still adds 1.
    EXPECT_EQ(fn.Call<int>(), 11);  // the running call finishes on the still-open state
    EXPECT_FALSE(fn.IsAlive());     // and the VM is gone afterwards
    EXPECT_EQ(fn.Call<int>(), 0);
}

TEST_F(LuaFunction, CallbacksDroppedOnAWorkerThreadAreReleasedByTheMainThread) {
    Run("function f() return 1 end");
    // Holding the reference by pointer lets the worker destroy it at a chosen moment.
    auto fn = std::make_unique<engine::lua::LuaFunction>(env.GetGlobal<engine::lua::LuaFunction>("f"));
    std::thread worker([&] {
        EXPECT_THROW(fn->Call<int>(), engine::Error);  // Lua runs on the main thread only
        fn.reset();
    });
    // Joining first guarantees that the reference has been dropped before the main thread enters
    // Lua again.
    worker.join();
    // The function is still reachable as a global, so giving up the C++ reference must not affect
    // it.
    EXPECT_EQ(env.Eval<int>("return f()"), 1);  // the next call releases the reference
}
