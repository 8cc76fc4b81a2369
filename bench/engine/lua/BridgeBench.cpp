// The cost of the generic binding against hand-written glue, and of calls from C++ into Lua.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include "engine/lua/LuaEnv.h"

namespace {

struct Accumulator {
    double total = 0;
    double Add(double v, int times) { return total += v * times; }
};

ENGINE_REGISTER(Accumulator) {
    engine::lua::Class<Accumulator>("bench.Accumulator").Constructor<>().Method("Add", &Accumulator::Add);
}

// The same work written by hand against the C API: a userdata with a metatable whose __index is
// the methods table, checked with luaL_checkudata.
int HandAdd(lua_State* L) {
    auto* a = *static_cast<Accumulator**>(luaL_checkudata(L, 1, "HandAccumulator"));
    const double v = luaL_checknumber(L, 2);
    const lua_Integer times = luaL_checkinteger(L, 3);
    lua_pushnumber(L, a->total += v * static_cast<double>(times));
    return 1;
}

void PushHandAccumulator(lua_State* L, Accumulator* a) {
    *static_cast<Accumulator**>(lua_newuserdatauv(L, sizeof(Accumulator*), 0)) = a;
    if (luaL_newmetatable(L, "HandAccumulator")) {
        lua_newtable(L);
        lua_pushcfunction(L, &HandAdd);
        lua_setfield(L, -2, "Add");
        lua_setfield(L, -2, "__index");
    }
    lua_setmetatable(L, -2);
}

const char* Loop = "local o, n = ... local r for i = 1, n do r = o:Add(0.5, 2) end return r";

void RunLoop(engine::lua::LuaEnv& env, engine::lua::LuaFunction& loop, bool hand, Accumulator& acc, int n) {
    lua_State* L = env.GetState();
    const int top = lua_gettop(L);
    loop.Push(L);
    if (hand) PushHandAccumulator(L, &acc);
    else engine::lua::Converter<Accumulator*>::Push(L, &acc);
    lua_pushinteger(L, n);
    lua_call(L, 2, 1);
    lua_settop(L, top);
}

// Ratio reported as "bound/hand"; the target is at most 1.5.
void BM_BoundMethodAgainstHandWritten(benchmark::State& state) {
    engine::lua::LuaEnv env;
    auto loop = env.Eval<engine::lua::LuaFunction>(std::string("return function(...) ") + Loop + " end");
    Accumulator bound, hand;
    const int n = static_cast<int>(state.range(0));
    double boundSeconds = 0, handSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        RunLoop(env, loop, false, bound, n);
        auto t1 = std::chrono::steady_clock::now();
        RunLoop(env, loop, true, hand, n);
        auto t2 = std::chrono::steady_clock::now();
        boundSeconds += std::chrono::duration<double>(t1 - t0).count();
        handSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["bound/hand"] = boundSeconds / handSeconds;
    state.counters["ns/bound call"] = boundSeconds * 1e9 / (static_cast<double>(state.iterations()) * n);
    if (bound.total != hand.total) state.SkipWithError("results differ");
}
BENCHMARK(BM_BoundMethodAgainstHandWritten)->Arg(10000);

// A Lua global (the per-frame function) called 10,000 times from C++ with two floats.
void BM_GlobalFunctionFromCpp(benchmark::State& state) {
    engine::lua::LuaEnv env;
    env.DoString("frames = 0 function C_Update(dt, udt) frames = frames + 1 end");
    auto update = env.GetGlobal<engine::lua::LuaFunction>("C_Update");
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) update.Call(0.016f, 0.016f);
    state.counters["ns/call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (env.GetGlobal<long long>("frames") != static_cast<long long>(state.iterations()) * 10000)
        state.SkipWithError("calls lost");
}
BENCHMARK(BM_GlobalFunctionFromCpp);

}  // namespace
