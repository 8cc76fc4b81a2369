/*
 * Exercises a whole Lua environment from the host's side: running chunks, loading modules,
 * reporting errors, giving a chunk its own environment table, calling global functions and running
 * out of memory. Most tests share a fixture whose loader serves module sources from a map and
 * records the names it was asked for, so a test fills the map before its script calls require. The
 * memory test stands apart and builds its own environments on a counting allocator. It first
 * measures how many allocations a full run needs, then repeats the run with budgets from zero to
 * beyond that number.
 */
#include "engine/lua/LuaEnv.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <limits>
#include <map>

#include "BridgeFixture.h"
#include "Samples.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

using ::testing::HasSubstr;
using engine::Vector3;
using engine::lua::ScriptError;

// The fixture has the same short name as the engine's class, so the engine's LuaEnv is written
// with its full namespace where this file needs it.
class LuaEnv : public BridgeTest {
protected:
    std::map<std::string, std::string> modules;
    // Names are recorded before the lookup, so requests for missing modules show up too.
    std::vector<std::string> asked;
    void SetUp() override {
        BridgeTest::SetUp();
        // An empty optional means the loader does not know the module, and require then reports it
        // as not found. The path is rewritten only after the lookup, because the map is keyed by
        // the name the script used.
        env.SetLoader([this](std::string& path) -> std::optional<std::string> {
            asked.push_back(path);
            auto it = modules.find(path);
            if (it == modules.end()) return std::nullopt;
            path = "scripts/" + path + ".lua";  // the rewritten path names the chunk
            return it->second;
        });
    }
};

TEST_F(LuaEnv, RunsChunksAndConvertsVectors) {
    EXPECT_EQ(env.Eval<int>("return 1 + 2"), 3);
    // The omitted third argument counts as 0 until z is set to 5, so the sum is (1+1, 2+1, 5+1).
    Vector3 v = env.Eval<Vector3>("local v = engine.Vector3(1, 2) v.z = 5 return v + engine.Vector3(1,1,1)");
    EXPECT_EQ(v, Vector3(2, 3, 6));
    EXPECT_EQ(env.Eval<std::string>("return tostring(engine.Vector3(1, 2.5, 0))"), "Vector3(1, 2.5, 0)");
}

TEST_F(LuaEnv, ModulesComeOnlyFromPreloadAndTheHostLoader) {
    modules["game.util"] = "local M = {} function M.twice(x) return 2 * x end function M.fail() error('util broke') end return M";
    Run(R"lua(
        local util = require("game.util")
        assert(util.twice(4) == 8)
        assert(rawequal(require("game.util"), util))
        local cjson = require("cjson")
        assert(cjson.decode('{"a":[1,2]}').a[2] == 2)
        assert(cjson.encode({x = 1}) == '{"x":1}')
        assert(#package.searchers == 2)
    )lua");
    // One entry proves two things: the second require was answered from the cache, and cjson never
    // reached the loader. The check has to come before the requests for missing and broken modules
    // below, which add to the list.
    EXPECT_EQ(asked, (std::vector<std::string>{"game.util"}));
    // Errors in a module name the chunk by the loader's path.
    EXPECT_THAT(ErrorOf("require('game.util').fail()"), HasSubstr("scripts/game.util.lua:1: util broke"));
    const std::string missing = ErrorOf("require('nope')");
    EXPECT_THAT(missing, HasSubstr("module 'nope' not found"));
    EXPECT_THAT(missing, HasSubstr("no module 'nope' in the host loader"));
    EXPECT_THAT(missing, ::testing::Not(HasSubstr(".so")));  // no C or file searchers
    // This module is found but does not compile, which must read differently from a module that is
    // not found.
    modules["broken"] = "this is not lua";
    EXPECT_THAT(ErrorOf("require('broken')"), HasSubstr("error loading module 'broken'"));
}

TEST_F(LuaEnv, ScriptErrorsCarryMessageAndTraceback) {
    try {
        env.DoString("local function inner() error('deep failure') end\ninner()", "LuaBehaviour");
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_THAT(e.Message(), HasSubstr("[string \"LuaBehaviour\"]:1: deep failure"));
        EXPECT_THAT(e.Traceback(), HasSubstr("in local 'inner'"));
    }
    // A table has no text of its own, so the message describes its type instead.
    EXPECT_THAT(ErrorOf("error({})"), HasSubstr("(error object is a table value)"));
    EXPECT_THAT(ErrorOf("this is not lua"), HasSubstr("syntax error"));
    EXPECT_EQ(ErrorOf("return 1"), "");  // the VM is fine afterwards
}

// The chunk gets a table of its own whose __index points at the globals. That is how math.floor is
// found, while the assignment to mine lands in the table: 5 + 1 gives 6 there, and the global of
// that name stays nil.
TEST_F(LuaEnv, ChunksRunInTheEnvironmentTheyAreGiven) {
    auto scriptEnv = env.NewTable();
    auto meta = env.NewTable();
    meta.Set("__index", env.Globals());
    scriptEnv.SetMetatable(meta);
    scriptEnv.Set("c_LuaComp", 5);
    env.DoString("mine = c_LuaComp + 1 function c_Update() return math.floor(mine) end", "LuaBehaviour", &scriptEnv);
    EXPECT_EQ(scriptEnv.Get<int>("mine"), 6);
    EXPECT_EQ(env.GetGlobal<engine::lua::LuaValue>("mine").IsNil(), true);  // writes stay in the environment
    EXPECT_EQ(scriptEnv.Get<engine::lua::LuaFunction>("c_Update").Call<int>(), 6);
    EXPECT_TRUE(scriptEnv.Read<engine::lua::LuaFunction>("print").IsAlive());  // reads reach the globals
}

TEST_F(LuaEnv, GlobalFunctionsAreCalledWithArgumentsAndResults) {
    Run("function C_Update(dt, udt) frames = (frames or 0) + 1 last = dt + udt end");
    auto update = env.GetGlobal<engine::lua::LuaFunction>("C_Update");
    for (int i = 0; i < 3; ++i) update.Call(0.25f, 0.5f);
    EXPECT_EQ(env.GetGlobal<int>("frames"), 3);
    // 0.25, 0.5 and their sum are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(env.GetGlobal<double>("last"), 0.75);
    // An absent global converts to a nil function reference and does not throw.
    EXPECT_TRUE(env.GetGlobal<engine::lua::LuaFunction>("C_Missing").IsNil());
}

// An allocator that fails once its budget of allocations is spent (growing a block counts).
struct FailingAlloc {
    long budget = 0;
    static void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
        auto* self = static_cast<FailingAlloc*>(ud);
        // Lua's allocator contract: a new size of zero means free the block and return null.
        if (nsize == 0) {
            std::free(ptr);
            return nullptr;
        }
        // When ptr is null, Lua passes a type tag in osize and not a size, so a new block has to
        // be recognised by the pointer. Shrinking costs nothing and works even with the budget
        // spent. A refused request leaves the old block untouched, as Lua expects.
        if (nsize > osize || !ptr) {
            if (self->budget <= 0) return nullptr;
            --self->budget;
        }
        return std::realloc(ptr, nsize);
    }
};

// Memory running out anywhere (making the VM, a push with C++ owners alive, a delegate, a
// protected call) surfaces as an exception, never a leak or a crash: AddressSanitizer checks.
TEST(LuaEnvMemory, RunningOutOfMemoryAnywhereLeaksNothing) {
    const char* script = R"lua(
        local c = samples.Counter(3)
        local parts = {}
        for i = 1, 20 do parts[i] = c:Describe("n" .. i) .. c:Describe(i) end
        c.callback = function(x) return x + 1 end
        assert(c:RunCallback(1) == 2)
        local r = c:Range(5) r:Add(1)
        local t = {} c.stored = t c.stored = "s" c.stored = engine.Vector3(1, 2, 3)
        local go = engine.GameObject("m")
        go.transform.position = engine.Vector3(1, 2, 3)
        local ok = pcall(c.Throw, c, "x")
        local q, v = c:TryDivide(2)
        return table.concat(parts)
    )lua";
    const auto run = [&](long budget) {
        // A run that is cut short leaves by exception and gets no chance to tidy up, so each run
        // begins by shutting the engine down.
        engine::Engine::Shutdown();
        // The allocator is declared before the environment so that it is destroyed after it:
        // closing the VM still frees blocks through it.
        FailingAlloc alloc{budget};
        engine::lua::LuaEnv env(&FailingAlloc::Alloc, &alloc);
        env.Eval<std::string>(script);
        auto f = env.Eval<engine::lua::LuaFunction>("return function(s) return s .. '!' end");
        f.Call<std::string>(std::string(100, 'x'));
        return budget - alloc.budget;
    };
    // The whole run's count of growing allocations grows with every registered class; the budgets
    // walk from none to past it in about 600 steps, so every stage of the run is cut somewhere.
    const long needed = run(std::numeric_limits<long>::max());
    // With 60,000 allocations needed the step is 100. With 3,000 it would be 5, so the minimum of
    // 7 applies.
    const long step = std::max(7L, needed / 600);
    int failures = 0, successes = 0;
    // Going four steps past the measured need leaves room for runs that complete, which the check
    // for successes relies on.
    for (long budget = 0; budget < needed + 4 * step; budget += step) {
        try {
            run(budget);
            ++successes;
        } catch (const engine::Error&) {
            ++failures;
        }
    }
    engine::Engine::Shutdown();
    EXPECT_GT(failures, 100);
    EXPECT_GT(successes, 0);
}
