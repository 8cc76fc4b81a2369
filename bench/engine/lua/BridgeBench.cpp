// The cost of the generic binding against hand-written glue, and of calls from C++ into Lua.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <chrono>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/Register.h"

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

// Ratio reported as "bound/hand"; the aim is at most 1.2.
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

// ---- property reads and Vector3 results against hand-written twins ----------------------------

// A 12-byte Vector3 userdata with a metatable, as hand-written glue would push it.
void PushHandVector3(lua_State* L, engine::Vector3 v) {
    *static_cast<engine::Vector3*>(lua_newuserdatauv(L, sizeof(engine::Vector3), 0)) = v;
    luaL_setmetatable(L, "HandVector3");
}

// A transform handle whose __index answers "position" (the object checked for liveness first, as
// every engine-object access is) and nothing else.
int HandTransformIndex(lua_State* L) {
    auto* t = *static_cast<engine::Transform**>(luaL_checkudata(L, 1, "HandTransform"));
    if (t->IsDestroyed()) return luaL_error(L, "attempt to use a destroyed Transform");
    const char* key = luaL_checkstring(L, 2);
    if (std::strcmp(key, "position") == 0) {
        PushHandVector3(L, t->GetPosition());
        return 1;
    }
    return luaL_error(L, "no member '%s'", key);
}

int HandOffset(lua_State* L) {
    auto* a = *static_cast<Accumulator**>(luaL_checkudata(L, 1, "HandAccumulator2"));
    const double v = luaL_checknumber(L, 2);
    PushHandVector3(L, {static_cast<float>(a->total + v), 1, 2});
    return 1;
}

void MakeHandMetatables(lua_State* L) {
    luaL_newmetatable(L, "HandVector3");
    lua_pop(L, 1);
    luaL_newmetatable(L, "HandTransform");
    lua_pushcfunction(L, &HandTransformIndex);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
    luaL_newmetatable(L, "HandAccumulator2");
    lua_newtable(L);
    lua_pushcfunction(L, &HandOffset);
    lua_setfield(L, -2, "Offset");
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

template <class PushObject>
double TimeLoop(engine::lua::LuaEnv& env, engine::lua::LuaFunction& loop, PushObject push, int n) {
    lua_State* L = env.GetState();
    const int top = lua_gettop(L);
    const auto t0 = std::chrono::steady_clock::now();
    loop.Push(L);
    push(L);
    lua_pushinteger(L, n);
    lua_call(L, 2, 1);
    const auto t1 = std::chrono::steady_clock::now();
    lua_settop(L, top);
    return std::chrono::duration<double>(t1 - t0).count();
}

struct Offsetter : Accumulator {
    engine::Vector3 Offset(double v) const { return {static_cast<float>(total + v), 1, 2}; }
};

ENGINE_REGISTER(Offsetter) {
    engine::lua::Class<Offsetter>("bench.Offsetter").Constructor<>().Method("Offset", &Offsetter::Offset);
}

// `t.position` of a transform: the bound property (a Vector3 value box) against the hand-written
// __index above. Reported as "bound/hand"; the aim is at most 1.2.
void BM_PropertyReadAgainstHandWritten(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::lua::LuaEnv env;
    MakeHandMetatables(env.GetState());
    auto loop = env.Eval<engine::lua::LuaFunction>(
        "return function(t, n) local p for i = 1, n do p = t.position end return p end");
    engine::Transform* t = engine::GameObject::Create("probe")->GetTransform();
    t->SetPosition({1, 2, 3});
    const int n = static_cast<int>(state.range(0));
    double bound = 0, hand = 0;
    for (auto _ : state) {
        bound += TimeLoop(env, loop, [&](lua_State* L) { engine::lua::Converter<engine::Transform*>::Push(L, t); }, n);
        hand += TimeLoop(env, loop, [&](lua_State* L) {
            *static_cast<engine::Transform**>(lua_newuserdatauv(L, sizeof(engine::Transform*), 0)) = t;
            luaL_setmetatable(L, "HandTransform");
        }, n);
    }
    state.counters["bound/hand"] = bound / hand;
    state.counters["ns/bound read"] = bound * 1e9 / (static_cast<double>(state.iterations()) * n);
    engine::Engine::Shutdown();
}
BENCHMARK(BM_PropertyReadAgainstHandWritten)->Arg(10000);

// A method returning a Vector3: the bound method against a hand-written lua_CFunction pushing a
// 12-byte userdata. Reported as "bound/hand"; the aim is at most 1.5.
void BM_Vector3ResultAgainstHandWritten(benchmark::State& state) {
    engine::lua::LuaEnv env;
    MakeHandMetatables(env.GetState());
    auto loop = env.Eval<engine::lua::LuaFunction>(
        "return function(o, n) local p for i = 1, n do p = o:Offset(0.5) end return p end");
    Offsetter bound, hand;
    const int n = static_cast<int>(state.range(0));
    double boundSeconds = 0, handSeconds = 0;
    for (auto _ : state) {
        boundSeconds += TimeLoop(env, loop, [&](lua_State* L) { engine::lua::Converter<Offsetter*>::Push(L, &bound); }, n);
        handSeconds += TimeLoop(env, loop, [&](lua_State* L) {
            *static_cast<Accumulator**>(lua_newuserdatauv(L, sizeof(Accumulator*), 0)) = &hand;
            luaL_setmetatable(L, "HandAccumulator2");
        }, n);
    }
    state.counters["bound/hand"] = boundSeconds / handSeconds;
    state.counters["ns/bound call"] = boundSeconds * 1e9 / (static_cast<double>(state.iterations()) * n);
}
BENCHMARK(BM_Vector3ResultAgainstHandWritten)->Arg(10000);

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
