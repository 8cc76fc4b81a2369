// Registration as scripts see it: names, construction, members, overloads, identity, lifetimes.
#include "engine/lua/Register.h"

#include <gmock/gmock.h>

#include "BridgeFixture.h"
#include "Samples.h"
#include "engine/core/GameObject.h"

using ::testing::HasSubstr;
using samples::Counter;

// Each test gets its own VM. Run turns a script error into a test failure, while ErrorOf hands
// back the message, or an empty string when the chunk ran, so an expected error that never comes
// fails its match.
class Class : public BridgeTest {};

TEST_F(Class, NamesConstructionMembersAndNestedTypes) {
    // Add changes the counter it is called on, so the calls build on each other: 7 + 1 = 8, then 8
    // + 1 + 1 = 10.
    Run(R"lua(
        local c = samples.Counter(5)
        assert(c.value == 5)
        c.value = 7
        assert(c:Add(1) == 8 and c:Add(1, 1) == 10)
        assert(samples.Counter.Max == 99)
        samples.Counter.liveCount = 3
        assert(samples.Counter.liveCount == 3)
        local l = samples.Counter.Limits()
        assert(l.low == 0 and l.high == 10)
        assert(samples.Mode.Auto == 7)
        c.mode = samples.Mode.On
        assert(c.mode == 1)
        local v = engine.Vector3(1, 2, 3)
        assert(v.x == 1 and v.y == 2 and v.z == 3)
        assert(engine.Vector3.zero == engine.Vector3(0, 0, 0))
        assert(getmetatable(c) == false)  -- metatables are not the scripts' to change
    )lua");
    // The script's write went to the C++ static itself, which outlives the VM and so is put back
    // to 0 for other tests.
    EXPECT_EQ(Counter::liveCount, 3);
    Counter::liveCount = 0;
}

TEST_F(Class, OverloadsChooseByArityAndTypes) {
    // A nil fits the overload that takes a counter, which answers -1 for it, and a derived counter
    // is accepted where the base is expected.
    Run(R"lua(
        local c = samples.Counter(2)
        assert(c:Describe(3) == "int 3", c:Describe(3))
        assert(c:Describe(3.0):find("^double 3"))  -- a float picks double; an integer picks int
        assert(c:Describe(2.5):find("^double 2.5"))
        assert(c:Describe("x") == "string x")
        assert(c:Describe(samples.Counter(9)) == "counter 9")
        assert(c:Describe(nil) == "counter -1")
        assert(samples.SpecialCounter():Describe(samples.SpecialCounter()) == "counter 0")
    )lua");
    // The message lists the Lua types that were passed, which is what a script author needs to
    // find the wrong call.
    EXPECT_THAT(ErrorOf("samples.Counter():Describe({})"), HasSubstr("no overload of 'Describe' takes (table)"));
    EXPECT_THAT(ErrorOf("samples.Counter():Add()"), HasSubstr("no overload of 'Add' takes ()"));
}

TEST_F(Class, LeftOutTrailingArgumentsTakeTheirDefaults) {
    // Place falls back to 2 and (1, 2, 3), Clamp to the bounds 0 and 10. Giving only the low bound
    // keeps the high one: Clamp(-4, -8) stays -4, while Clamp(-4) rises to 0.
    Run(R"lua(
        local c = samples.Counter()
        assert(c:Place("a") == "a x2 at 1,2,3", c:Place("a"))
        assert(c:Place("a", 3) == "a x3 at 1,2,3")
        assert(c:Place("a", 3, engine.Vector3(0, 0, 1)) == "a x3 at 0,0,1")
        assert(samples.Counter.Clamp(12) == 10 and samples.Counter.Clamp(-4) == 0)
        assert(samples.Counter.Clamp(-4, -8) == -4 and samples.Counter.Clamp(7, 0, 5) == 5)
        -- engine classes registered with defaults
        assert(engine.Vector3(1, 2) == engine.Vector3(1, 2, 0) and engine.Vector3Int(1, 2).z == 0)
        assert(engine.Color(1, 0, 0).a == 1 and engine.Color(1, 0, 0, 0.5).a == 0.5)
        assert(engine.GameObject().name == "GameObject" and engine.GameObject("g").name == "g")
    )lua");
    // Only z has a default, so a single number is too few.
    EXPECT_THAT(ErrorOf("engine.Vector3(1)"), HasSubstr("no overload of 'Vector3' takes (number)"));
    // Only a left-out argument takes its default: an explicit nil is checked like any value.
    EXPECT_THAT(ErrorOf("samples.Counter():Place('a', nil)"), HasSubstr("number expected, got nil"));
    EXPECT_THAT(ErrorOf("samples.Counter():Place()"), HasSubstr("no overload of 'Place' takes ()"));
    // Surplus arguments are an error here, unlike in plain Lua functions, which drop them.
    EXPECT_THAT(ErrorOf("samples.Counter():Place('a', 1, engine.Vector3(), 4)"),
                HasSubstr("no overload of 'Place' takes (string, number, Vector3, number)"));
    EXPECT_THAT(ErrorOf("samples.Counter.Clamp()"), HasSubstr("no overload of 'Clamp' takes ()"));
}

TEST_F(Class, InheritanceGivesBaseMembersAndChecksSelf) {
    // Add and Special work on the same value: 3 + 1 = 4, then 4 * 100 = 400.
    Run(R"lua(
        local s = samples.SpecialCounter()
        s.value = 3
        assert(s:Add(1) == 4 and s:Special() == 400)
    )lua");
    // The method is called with a dot so that a base object can be handed to a derived method;
    // self has to be checked before it is used as the derived class.
    EXPECT_THAT(ErrorOf("local c = samples.Counter() samples.SpecialCounter().Special(c)"),
                HasSubstr("SpecialCounter expected, got Counter"));
    // Called with a dot and nothing else, so the missing self is argument 1. In a colon call self
    // is not counted, and argument 1 is the first one in the brackets.
    EXPECT_THAT(ErrorOf("local c = samples.Counter() c.Add()"), HasSubstr("bad argument #1 to 'Add' (Counter expected, got no value)"));
    // Assigning to an unknown name raises too; it does not quietly add a field to the object.
    EXPECT_THAT(ErrorOf("local c = samples.Counter() c.nope = 1"), HasSubstr("no member 'nope' on samples.Counter"));
    // A misspelt name is an error naming the class, on instances and class tables alike.
    EXPECT_THAT(ErrorOf("local c = samples.Counter() local v = c.valeu"), HasSubstr("no member 'valeu' on samples.Counter"));
    EXPECT_THAT(ErrorOf("local s = samples.SpecialCounter() s:Specail()"),
                HasSubstr("no member 'Specail' on samples.SpecialCounter"));
    EXPECT_THAT(ErrorOf("local m = samples.Counter.Mx"), HasSubstr("no member 'Mx' on samples.Counter"));
    // Static functions name themselves in argument errors, also when Lua knows no name for them.
    EXPECT_THAT(ErrorOf("samples.Counter.Clamp(1, 'low')"), HasSubstr("bad argument #2 to 'Counter.Clamp'"));
    // The error is caught by pcall and raised again, so that ErrorOf can see the text made without
    // a known call name.
    EXPECT_THAT(ErrorOf("local ok, e = pcall(samples.Counter.Clamp, 1, {}) error(e)"),
                HasSubstr("bad argument #2 to 'Counter.Clamp'"));
    // A member that exists but cannot be set gets its own message, distinct from a missing one.
    EXPECT_THAT(ErrorOf("local g = engine.GameObject('g') g.transform = nil"),
                HasSubstr("member 'transform' of engine.GameObject is read-only"));
}

// A value is a small userdata, the header and the value, with no finaliser; objects keep one. The
// class of a value argument is still checked, against our other boxes and foreign userdata alike.
TEST_F(Class, ValuesAreLeanAndCheckedByClass) {
    lua_State* L = env.GetState();
    // The calls below leave values and metatables on the stack; the height saved here lets one
    // settop remove them all.
    const int top = lua_gettop(L);
    engine::lua::Converter<engine::Vector3>::Push(L, engine::Vector3(1, 2, 3));
    // The raw length is exactly the header offset plus the vector, so any extra field per value
    // would show up here.
    EXPECT_EQ(lua_rawlen(L, -1), engine::lua::ValueOffset + sizeof(engine::Vector3));
    ASSERT_TRUE(lua_getmetatable(L, -1));
    EXPECT_EQ(lua_getfield(L, -1, "__gc"), LUA_TNIL);
    auto counter = std::make_shared<Counter>(1);
    engine::lua::Converter<std::shared_ptr<Counter>>::Push(L, counter);
    ASSERT_TRUE(lua_getmetatable(L, -1));
    // The box holds a shared_ptr, and only a finaliser can give its share back when Lua drops the
    // object.
    EXPECT_EQ(lua_getfield(L, -1, "__gc"), LUA_TFUNCTION);
    // It has one byte and no metatable, so a check that read a header first would run past its
    // end.
    lua_newuserdatauv(L, 1, 0);  // smaller than our header
    lua_setglobal(L, "tiny");
    lua_settop(L, top);

    // Two full collections run while the table still holds the vectors, which must stay intact:
    // vs[3].x is 3, and scaled by 2 it gives 6.
    Run(R"lua(
        local vs = {}
        for i = 1, 2000 do vs[i] = engine.Vector3(i, 0, 0) end
        collectgarbage() collectgarbage()
        assert(vs[2000].x == 2000 and samples.Counter(2):Scaled(vs[3]).x == 6)
    )lua");
    // This and the next three calls try another value class, a library userdata, the tiny one and
    // an object box. Boxes of ours are named by class, the others just as userdata.
    EXPECT_THAT(ErrorOf("samples.Counter(2):Scaled(engine.Color(1, 0, 0, 1))"),
                HasSubstr("bad argument #1 to 'Scaled' (Vector3 expected, got Color)"));
    EXPECT_THAT(ErrorOf("samples.Counter(2):Scaled(io.stdout)"), HasSubstr("Vector3 expected, got userdata"));
    EXPECT_THAT(ErrorOf("samples.Counter(2):Scaled(tiny)"), HasSubstr("Vector3 expected, got userdata"));
    EXPECT_THAT(ErrorOf("samples.Counter(2):Scaled(samples.Counter())"), HasSubstr("Vector3 expected, got Counter"));
}

// A value whose copy throws while it is pushed leaves no box that would later destroy it; the values
// that were made are destroyed once each.
TEST_F(Class, AValueWhoseCopyThrowsIsNeverDestroyed) {
    lua_State* L = env.GetState();
    const int top = lua_gettop(L);
    // The count is static and may not start at zero, so the test compares with this reading.
    const int before = samples::Fragile::alive;
    {
        // The scope ends f before the final count, leaving only the copies Lua owns to be
        // collected.
        samples::Fragile f;
        engine::lua::Converter<samples::Fragile>::Push(L, f);
        samples::Fragile::failCopies = true;
        EXPECT_THROW(engine::lua::Converter<samples::Fragile>::Push(L, f), std::runtime_error);
        // The flag is shared by all instances; left on, later copies would throw as well.
        samples::Fragile::failCopies = false;
    }
    // Removes the first, successful copy from the stack; while it is there the collector cannot
    // take it.
    lua_settop(L, top);
    Run("local v = samples.Fragile() assert(v.tag == 'fragile') v = nil");
    lua_gc(L, LUA_GCCOLLECT, 0);
    // Lua finalises an object in one cycle and frees its memory in a later one, so the second call
    // completes the job.
    lua_gc(L, LUA_GCCOLLECT, 0);
    // Catches mistakes both ways: a value never destroyed leaves the count above the start, and
    // destroying the failed copy would bring it below.
    EXPECT_EQ(samples::Fragile::alive, before);
}

// A class with methods only reads them without a call; it still names what it lacks and checks self.
TEST_F(Class, MethodsOnlyClassesNameMissingMembersAndCheckSelf) {
    // Only unknown names raise an error: an integer key such as t[1] reads as nil.
    Run(R"lua(
        local t = samples.Tally()
        assert(t:Add(2) == 2 and t:Add(3) == 5 and t:Total() == 5)
        assert(t[1] == nil)
    )lua");
    // The expected text includes the chunk name and line, so the error has to point at the script
    // that misspelt the member.
    EXPECT_THAT(ErrorOf("local t = samples.Tally() local x = t.Totl"), HasSubstr("test\"]:1: no member 'Totl' on samples.Tally"));
    EXPECT_THAT(ErrorOf("local t = samples.Tally() t.Add(samples.Counter(), 1)"),
                HasSubstr("bad argument #1 to 'Add' (Tally expected, got Counter)"));
    EXPECT_THAT(ErrorOf("samples.Tally():Add('x')"), HasSubstr("bad argument #1 to 'Add' (number expected, got string)"));
    EXPECT_THAT(ErrorOf("samples.Tally().total = 1"), HasSubstr("no member 'total' on samples.Tally"));
}

TEST_F(Class, SameObjectIsSameUserdata) {
    auto* go = engine::GameObject::Create("hero");
    auto counter = std::make_shared<Counter>(1);
    env.SetGlobal("go", go);
    env.SetGlobal("go2", go);
    env.SetGlobal("c", counter);
    env.SetGlobal("c2", counter);
    // Identity holds by whatever way an object reaches Lua: set twice as a global, or returned
    // through transform.gameObject.
    Run(R"lua(
        assert(rawequal(go, go2))
        assert(rawequal(c, c2))
        assert(rawequal(go.transform.gameObject, go))
        assert(go.name == "hero")
    )lua");
    // Cached weakly: once Lua drops the userdata it is collected, and a new one comes next time.
    Run("go, go2, c, c2 = nil, nil, nil, nil");
    // All four globals were cleared first, as a single one left would keep its userdata alive.
    env.CollectGarbage();
    // Only the local pointer is left, so neither the collected userdata nor the cache holds a
    // share.
    EXPECT_EQ(counter.use_count(), 1);
    env.SetGlobal("go", go);
    Run("assert(go.name == 'hero')");
}

TEST_F(Class, ComponentComesBackAsItsDynamicClass) {
    auto* go = engine::GameObject::Create("p");
    auto* probe = go->AddComponent<samples::Probe>();
    // Pushed through its base type before the exact one, so the userdata made here must already be
    // of the dynamic class for Hit to be found on it.
    env.SetGlobal("asComponent", static_cast<engine::Component*>(probe));
    env.SetGlobal("probe", probe);
    Run(R"lua(
        assert(rawequal(asComponent, probe))
        probe:Hit()
        asComponent:Hit()
        assert(probe.hits == 2 and probe.enabled)
        local made = samples.Probe(engine.GameObject("q"))
        assert(made.gameObject.name == "q")
    )lua");
    // Both script names acted on the one C++ component, so its own field shows the two hits.
    EXPECT_EQ(probe->hits, 2);
}

TEST_F(Class, DestroyedObjectIsAClearErrorNotACrash) {
    auto* go = engine::GameObject::Create("doomed");
    env.SetGlobal("go", go);
    // The transform belongs to the object and is destroyed with it, though only the object is
    // named in the destroy call.
    env.SetGlobal("t", go->GetTransform());
    engine::Object::DestroyImmediate(go);
    // The userdata outlives the object, so each use has to check that the object still exists
    // before touching it.
    EXPECT_THAT(ErrorOf("return go.name"), HasSubstr("attempt to use a destroyed GameObject"));
    EXPECT_THAT(ErrorOf("go:SetActive(true)"), HasSubstr("attempt to use a destroyed GameObject"));
    EXPECT_THAT(ErrorOf("engine.Object.Destroy(t)"), HasSubstr("attempt to use a destroyed Transform"));
    // IsNull and tostring accept a destroyed object without raising, which gives scripts a way to
    // test and print one.
    Run(R"lua(
        assert(engine.IsNull(go) and engine.IsNull(nil) and not engine.IsNull(engine.GameObject("x")))
        assert(tostring(go) == "GameObject (destroyed)", tostring(go))
    )lua");
}

TEST_F(Class, EveryEngineClassIsRegistered) {
    for (const char* path : {"engine.Object", "engine.Component", "engine.Behaviour", "engine.GameObject",
                             "engine.Transform", "engine.Time", "engine.Debug", "engine.Application",
                             "engine.Vector2", "engine.Vector3", "engine.Vector2Int", "engine.Vector3Int",
                             "engine.Color"})
        EXPECT_NE(engine::lua::Registry::Get().FindByPath(path), nullptr) << path;
    // Scripts may hold these as plain numbers, so their values are pinned as well as their names.
    Run("assert(engine.LogType.Warning == 2 and engine.RuntimePlatform.Android == 0)");
}

TEST_F(Class, StaticsOfBasesAndComponentsByClass) {
    auto* go = engine::GameObject::Create("holder");
    go->AddComponent<samples::Probe>();
    env.SetGlobal("go", go);
    // A component is found by class, by name or through a base class such as Behaviour. Asking for
    // a class that is no component gives nil here, while adding one is an error.
    Run(R"lua(
        assert(go:GetComponent(samples.Probe).hits == 0)
        assert(rawequal(go:GetComponent("Transform"), go.transform))
        assert(rawequal(go:GetComponent(engine.Behaviour), go:GetComponent(samples.Probe)))
        assert(go:GetComponent(engine.GameObject) == nil)
        assert(samples.SpecialCounter.Max == 99)   -- a base's constant
        engine.GameObject.Destroy(go)              -- Object.Destroy through the derived class
    )lua");
    // The destroy above is still waiting for the end of a frame, so go is usable and the complaint
    // is about the argument.
    EXPECT_THAT(ErrorOf("go:GetComponent(5)"), HasSubstr("bad argument #1 to 'GetComponent' (class or class name"));
    // Scripts add components by class or class name; what is no component is refused.
    Run(R"lua(
        local made = engine.GameObject("made")
        local probe = made:AddComponent(samples.Probe)
        assert(rawequal(made:GetComponent(samples.Probe), probe) and probe.hits == 0)
        assert(made:AddComponent("Probe") ~= probe)
    )lua");
    EXPECT_THAT(ErrorOf("engine.GameObject('x'):AddComponent(engine.GameObject)"),
                HasSubstr("engine.GameObject is not a component scripts can add"));
    EXPECT_THAT(ErrorOf("engine.GameObject('x'):AddComponent('NoSuchThing')"), HasSubstr("class or class name expected"));
    // Carries out the destroy the script asked for; until this frame ends go would not count as
    // null.
    Frames(1);
    Run("assert(engine.IsNull(go))");
}
