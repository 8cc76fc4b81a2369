/*
 * Runs one script per component in a private table and forwards the engine callbacks to functions
 * found there. Awake builds the table, runs the text and looks the functions up once; Start,
 * Update and OnDestroy then call what was kept.
 */
#include "VIror/Lua/LuaBehaviour.h"

#include "VIror/Lua/LuaEngine.h"
#include "engine/lua/Register.h"

namespace VIror {

using engine::lua::LuaFunction;
using engine::lua::LuaTable;
using engine::lua::LuaValue;

namespace {

// t.name through metamethods, as a function; empty for anything else.
LuaFunction ReadFunction(const LuaTable& t, const std::string& name) {
    if (t.Read<LuaValue>(name).Type() != LUA_TFUNCTION) return {};
    return t.Read<LuaFunction>(name);
}

}  // namespace

void LuaBehaviour::Awake() {
    engine::TextAsset* script = luaScript.Get();
    // Without a script the kept functions stay empty, so the later callbacks do nothing.
    if (!script || script->GetBytes().empty()) return;
    LuaEngine* host = LuaEngine::Instance();
    luaEnv = host->GetLuaEnv();
    if (!luaEnv) return;

    scriptEnv = luaEnv->NewTable();
    LuaTable meta = luaEnv->NewTable();
    // Two components can each define c_Update without overwriting the other's, since a write lands
    // in the script's own table.
    meta.Set("__index", luaEnv->Globals());
    scriptEnv.SetMetatable(meta);
    scriptEnv.Set("c_LuaComp", this);
    // Set before the text runs, so its top level can already use them. With duplicate names the
    // last injection wins.
    for (const Injection& injection : injections) scriptEnv.Set(injection.name, injection.value.Get());

    // Errors in the text are logged by the host, not thrown, so functions defined before the
    // failing line are still picked up below.
    host->DoString(script->GetText(), "LuaBehaviour", &scriptEnv);

    LuaFunction awake = ReadFunction(scriptEnv, "c_Awake");
    // Looked up before c_Awake is called: a c_Update that c_Awake assigns later is not seen.
    luaStart = ReadFunction(scriptEnv, "c_Start");
    luaUpdate = ReadFunction(scriptEnv, "c_Update");
    luaOnDestroy = ReadFunction(scriptEnv, "c_OnDestroy");
    if (!awake.IsNil()) awake.Call();
}

void LuaBehaviour::Start() {
    if (!luaStart.IsNil()) LuaFunction(luaStart).Call();
}

void LuaBehaviour::Update() {
    // Calls a copy, so the running function stays referenced if the script causes Release
    // meanwhile.
    if (!luaUpdate.IsNil()) LuaFunction(luaUpdate).Call();
}

void LuaBehaviour::OnDestroy() {
    LuaFunction onDestroy = luaOnDestroy;
    struct ReleaseOnExit {
        LuaBehaviour* self;
        // The destructor runs on a normal return and also while a script error passes through.
        ~ReleaseOnExit() { self->Release(); }
    } release{this};
    if (!onDestroy.IsNil()) onDestroy.Call();
}

void LuaBehaviour::Release() {
    luaStart = {};
    luaUpdate = {};
    luaOnDestroy = {};
    scriptEnv = {};
    injections.clear();
}


// The injections getter returns a copy, so a changed list must be assigned back, and before Awake
// to reach the script.
ENGINE_REGISTER(LuaBehaviour) {
    engine::lua::Class<LuaBehaviour>("VIror.LuaBehaviour").Base<engine::Behaviour>()
        .Property("LuaScript", &LuaBehaviour::GetLuaScript, &LuaBehaviour::SetLuaScript)
        .Property("luaScript", &LuaBehaviour::GetLuaScript, &LuaBehaviour::SetLuaScript)
        .Property("injections", [](const LuaBehaviour* b) { return b->injections; },
                  [](LuaBehaviour* b, const std::vector<Injection>& v) { b->injections = v; });
}

}  // namespace VIror
