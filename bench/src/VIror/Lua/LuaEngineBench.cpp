// C_Update driven 10,000 times by the host's per-frame component, against the same Lua function
// called with a plain lua_pcall on the same VM (the least a host can do per frame).
#include <benchmark/benchmark.h>

#include "VIror/Lua/LuaEngine.h"
#include "common/TimeSeconds.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace {

constexpr int Calls = 10000;

void BM_CUpdate10000(benchmark::State& state) {
    engine::Engine::Shutdown();
    engine::Debug::SetConsoleOutput(false);
    // The same step that the plain loop pushes by hand as both arguments.
    engine::Time::UseFixedStep(1.0f / 60.0f);
    VIror::LuaEngine* host = VIror::LuaEngine::Instance();
    // n grows by dt on each call, which gives the function a visible effect to check after the
    // loops.
    host->DoString("n = 0 function C_Update(dt, udt) n = n + dt end");
    // The script has to run first, because the global function exists only once DoString has
    // defined it.
    host->luaUpdate = host->GetLuaEnv()->GetGlobal<engine::lua::LuaFunction>("C_Update");
    auto* component = engine::GameObject::Find("LuaEngine")->GetComponent<VIror::LuaEngine::LuaEngineBehaviour>();
    component->Start();
    lua_State* L = host->GetLuaEnv()->GetState();

    double hostSeconds = 0, plainSeconds = 0;
    for (auto _ : state) {
        hostSeconds += testing_support::TimeSeconds([&] {
            for (int i = 0; i < Calls; ++i) component->Update();
        });
        plainSeconds += testing_support::TimeSeconds([&] {
            for (int i = 0; i < Calls; ++i) {
                // Looked up by name on every call. lua_pcall removes the function and both
                // arguments and, with no results asked for, leaves the stack level; a failed call
                // leaves one error message, which is popped so that 10,000 calls cannot pile up on
                // the stack.
                lua_getglobal(L, "C_Update");
                lua_pushnumber(L, 1.0 / 60.0);
                lua_pushnumber(L, 1.0 / 60.0);
                if (lua_pcall(L, 2, 0, 0) != LUA_OK) lua_pop(L, 1);
            }
        });
    }
    // Fetched through the host's Lua environment, so it must come before DestoryInstance.
    const double n = host->GetLuaEnv()->GetGlobal<double>("n");
    state.counters["host_over_plain"] = hostSeconds / plainSeconds;
    state.counters["host_us_per_call"] = hostSeconds * 1e6 / (static_cast<double>(state.iterations()) * Calls);
    if (n <= 0) state.SkipWithError("C_Update never ran");
    VIror::LuaEngine::DestoryInstance();
    engine::Engine::Shutdown();
}
// The reported time covers both loops of 10,000 calls together; the counters separate them.
BENCHMARK(BM_CUpdate10000)->Unit(benchmark::kMillisecond);

}  // namespace
