/*
 * Owns the Lua VM and connects it to the engine's frame loop and to the script files. OnInit makes
 * the VM and a persistent component; StartGame loads the main module and keeps its update
 * function, which the component then calls each frame. Text and module loading both go through
 * RunChunk, which logs errors, while module names are resolved by CustomLoader. The component
 * holds a plain pointer back to the engine, so both OnDestroy and the destructor make it forget
 * that pointer along with its script functions.
 */
#include "VIror/Lua/LuaEngine.h"

#include <string_view>

#include "VIror/Base/FileUtil.h"
#include "VIror/Core/AssetManager/AssetUtil.h"
#include "VIror/Lua/LuaHelper.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"
#include "engine/render/Screen.h"

namespace VIror {

using engine::lua::LuaFunction;
using engine::lua::LuaTable;
using engine::lua::LuaValue;

namespace {

// Takes an int because the component stores the orientation as one; a value without a case gives
// "Unknown".
const char* OrientationName(int orientation) {
    switch (static_cast<engine::ScreenOrientation>(orientation)) {
        case engine::ScreenOrientation::Portrait: return "Portrait";
        case engine::ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case engine::ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case engine::ScreenOrientation::LandscapeRight: return "LandscapeRight";
        case engine::ScreenOrientation::AutoRotation: return "AutoRotation";
    }
    return "Unknown";
}

int CurrentOrientation() { return static_cast<int>(engine::Screen::GetOrientation()); }

// The global name as a function; empty when it is anything else.
LuaFunction GlobalFunction(engine::lua::LuaEnv* env, const std::string& name) {
    if (!env || env->IsDisposed()) return {};
    // Read as a plain value first, so the type is known before it is converted to a function.
    LuaValue v = env->GetGlobal<LuaValue>(name);
    if (v.Type() != LUA_TFUNCTION) return {};
    return env->GetGlobal<LuaFunction>(name);
}

// A module path that is absolute or has a ".." segment would read outside the script root.
bool LeavesRoot(std::string_view path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    if (path.size() >= 2 && path[1] == ':') return true;  // drive letter
    size_t start = 0;
    // With <=, start may equal the size, as after "a/"; the last segment is then empty, and the
    // loop ends on the next step.
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// ---- LuaEngineBehaviour --------------------------------------------------------------------------

LuaEngine::LuaEngineBehaviour::LuaEngineBehaviour() : _lastOrientation(CurrentOrientation()) {}

void LuaEngine::LuaEngineBehaviour::Start() {
    // Looked up here and not in OnInit, where the VM is brand new and no script has defined these
    // globals yet. A later redefinition is not noticed.
    _luaEngine = LuaEngine::Instance();
    appPause = GlobalFunction(_luaEngine->GetLuaEnv(), "C_AppPause");
    appResume = GlobalFunction(_luaEngine->GetLuaEnv(), "C_AppResume");
}

void LuaEngine::LuaEngineBehaviour::Update() {
    const int orientation = CurrentOrientation();
    // Checked before the engine test, so changes are logged even when there is no script to call.
    if (orientation != _lastOrientation) {
        engine::Debug::Log(std::string("Screen orientation changed: ") + OrientationName(orientation));
        _lastOrientation = orientation;
    }
    if (!_luaEngine || _luaEngine->luaUpdate.IsNil()) return;
    try {
        // A copy: C_Update may end the engine (and this reference) while it runs.
        LuaFunction update = _luaEngine->luaUpdate;
        update.Call(engine::Time::GetDeltaTime(), engine::Time::GetUnscaledDeltaTime());
    } catch (const engine::lua::ScriptError& e) {
        engine::Debug::LogError("luaUpdate err : " + e.Message() + "\n" + e.Traceback());
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("luaUpdate err : ") + e.what() + "\n");
    }
}

void LuaEngine::LuaEngineBehaviour::OnApplicationPause(bool pauseStatus) {
    // A pause that comes before Start, or after the engine is gone, is ignored.
    if (!_luaEngine) return;
    // Not caught: a script error leaves the engine's pause callback.
    LuaFunction call = pauseStatus ? appPause : appResume;
    if (!call.IsNil()) call.Call();
}

// After this, Update and OnApplicationPause find a null engine and call no script, though the
// component itself lives on.
void LuaEngine::LuaEngineBehaviour::Forget() {
    _luaEngine = nullptr;
    appPause = {};
    appResume = {};
}

// ---- LuaEngine ----------------------------------------------------------------------------------

LuaEngine::LuaEngine() = default;

LuaEngine::~LuaEngine() {
    // The Ref gives null if the scene object was destroyed first.
    if (auto* b = m_behaviour.Get()) b->Forget();
}

void LuaEngine::OnInit() {
    luaEnv = std::make_unique<engine::lua::LuaEnv>();  // "cjson" is in its preload table
    // Set before any chunk runs, so that the first require already finds the script files.
    luaEnv->SetLoader(&LuaEngine::CustomLoader);
    engine::GameObject* go = engine::GameObject::Create("LuaEngine");
    engine::GameObject::DontDestroyOnLoad(go);
    m_behaviour = go->AddComponent<LuaEngineBehaviour>();
}

void LuaEngine::OnDestroy() {
    // Thrown before anything is changed, so a refused call leaves the engine fully working.
    if (luaEnv && luaEnv->IsInCall())
        throw engine::Error("LuaEngine.DestoryInstance: cannot dispose of the Lua VM while a Lua call is running");
    // Script references are dropped while the VM they belong to still exists; Forget does the same
    // for the pause functions.
    luaUpdate = {};
    if (auto* b = m_behaviour.Get()) b->Forget();
    if (!luaEnv) return;
    try {
        luaEnv->Dispose();
        luaEnv.reset();
    } catch (const std::exception&) {
        // The disposal failed: the VM stays as it is.
    }
}

engine::lua::LuaEnv* LuaEngine::GetLuaEnv() const { return luaEnv && !luaEnv->IsDisposed() ? luaEnv.get() : nullptr; }

void LuaEngine::StartGame() {
    if (engine::lua::LuaEnv* env = GetLuaEnv()) {
        try {
            // Comes before LuaMain is loaded, so the main module can use the helper at its top
            // level.
            LuaHelper::Register(env->GetState());
        } catch (const std::exception& e) {
            LogScriptError(e);
        }
    }
    LoadScript("LuaMain", "chunk", nullptr);
    if (engine::lua::LuaEnv* env = GetLuaEnv()) {
        try {
            // Read after LuaMain has run and before C_Main is called, so C_Update has to be
            // defined while the modules load. If C_Main assigns another function, the one kept
            // here is still called.
            LuaValue update = env->GetGlobal<LuaValue>("C_Update");
            const int type = update.Type();
            // No C_Update at all is accepted silently; a value of another type, such as a table,
            // is logged.
            if (type == LUA_TFUNCTION) {
                luaUpdate = env->GetGlobal<LuaFunction>("C_Update");
            } else if (type != LUA_TNIL && type != LUA_TNONE) {
                engine::Debug::LogError(std::string("LuaEngine: C_Update is a ") + lua_typename(env->GetState(), type) +
                                        ", not a function: no per-frame call");
            }
        } catch (const std::exception& e) {
            LogScriptError(e);
        }
    }
    // Runs even if LuaMain failed to load; a missing C_Main is then one more logged error.
    DoString("C_Main()", "chunk", nullptr);
}

// The VM stays alive afterwards; disposing of it is left to DestoryInstance.
void LuaEngine::ExitGame() { DoString("C_ExitMain()", "chunk", nullptr); }

void LuaEngine::DoString(const std::string& scriptContent, const std::string& chunkName, const LuaTable* env) {
    RunChunk(scriptContent, chunkName, env, nullptr);
}

void LuaEngine::LoadScript(const std::string& scriptName, const std::string& chunkName, const LuaTable* env) {
    // The chunk reads the name through "...", so quotes or other Lua syntax in it cannot change
    // the code that runs.
    RunChunk("require(...)", chunkName, env, &scriptName);
}

void LuaEngine::RunChunk(const std::string& text, const std::string& chunkName, const LuaTable* env,
                         const std::string* argument) {
    engine::lua::LuaEnv* vm = GetLuaEnv();
    if (!vm) return;
    try {
        // Without an argument the text runs directly; with one it is compiled first and then
        // called with it. Errors of both steps end in the same log.
        if (!argument) {
            vm->DoString(text, chunkName, env);
            return;
        }
        vm->Load(text, chunkName, env).Call(*argument);
    } catch (const std::exception& e) {
        LogScriptError(e);
    }
}

void LuaEngine::LogScriptError(const std::exception& e) {
    // Only a script error has a traceback; for other exceptions the text of what() is logged.
    if (auto* se = dynamic_cast<const engine::lua::ScriptError*>(&e))
        engine::Debug::LogError(ErrorPrefix + se->Message() + "\n " + se->Traceback());
    else
        engine::Debug::LogError(std::string(ErrorPrefix) + e.what() + "\n ");
}

std::optional<std::string> LuaEngine::CustomLoader(std::string& filepath) {
    std::string name = filepath;
    // Looks for ".lua" anywhere in the name. "ui.main" becomes "ui/main.lua", while "ui/main.lua"
    // is kept as it is, dots included.
    if (name.find(".lua") == std::string::npos) {
        for (char& c : name)
            if (c == '.') c = '/';
        name += ".lua";
    }
    const std::string& root = s_scriptRootPath;
    // An empty root counts as not found, since find would match it at position 0 of every name.
    const size_t rootAt = root.empty() ? std::string::npos : name.find(root);
    const bool hasRoot = rootAt != std::string::npos;
    // With the default root, "ui/main.lua" is read from "Assets/LuaScript/ui/main.lua"; a name
    // that already holds the root is used unchanged.
    const std::string path = hasRoot ? name : root + name;
    // The root itself is trusted (the host sets it); what stands before and after it is not.
    const std::string_view whole(name);
    // For "Assets/LuaScript/../x.lua" the part before the root is empty and passes, but the rest,
    // "../x.lua", is refused. Checking the parts apart lets the host set a root that is absolute
    // or has ".." in it.
    const bool leaves = hasRoot ? LeavesRoot(whole.substr(0, rootAt)) || LeavesRoot(whole.substr(rootAt + root.size()))
                                : LeavesRoot(whole);
    if (leaves)
        throw engine::Error("module '" + filepath + "' is refused: module names may not be absolute or climb out with '..'");
    // Rewritten after the check, so the error above quotes the name as the script gave it. It
    // changes even when the file turns out to be missing.
    filepath = name;
    // The editor reads the file directly; elsewhere the bytes come through the asset system.
    std::optional<std::vector<std::uint8_t>> bytes =
        engine::Application::IsEditor() ? FileUtil::GetFileBytes(path) : AssetUtil::LoadAssetBytes(path, true);
    if (!bytes) return std::nullopt;
    // Built from the byte range, so zero bytes inside a module are kept.
    return std::string(bytes->begin(), bytes->end());
}


// Gives scripts the engine's calls with "chunk" as the default chunk name. The component is
// registered with its base class alone, so its own fields are not exposed.
ENGINE_REGISTER(LuaEngine) {
    using E = LuaEngine;
    engine::lua::Class<E>("VIror.LuaEngine")
        .StaticProperty("Instance", [] { return E::Instance(); })
        .Static("DestoryInstance", [] { Singleton<E>::DestoryInstance(); })
        // (name) -> the module's bytes (nil when absent) and the path it was read from.
        .Static("CustomLoader", [](engine::lua::InOut<std::string>& filepath) { return E::CustomLoader(filepath.value); })
        .Method("StartGame", &E::StartGame)
        .Method("ExitGame", &E::ExitGame)
        // A nil (or left-out) env is no env.
        .Method("DoString", [](E& e, const std::string& text, const std::string& chunkName, const LuaTable& env) {
            e.DoString(text, chunkName, &env);
        }, engine::lua::Defaults(std::string("chunk"), LuaTable()))
        .Method("LoadScript", [](E& e, const std::string& name, const std::string& chunkName, const LuaTable& env) {
            e.LoadScript(name, chunkName, &env);
        }, engine::lua::Defaults(std::string("chunk"), LuaTable()))
        .Property("ScriptRootPath", [](const E*) { return E::GetScriptRootPath(); },
                  [](E*, const std::string& path) { E::SetScriptRootPath(path); });
    engine::lua::Class<E::LuaEngineBehaviour>("VIror.LuaEngine.LuaEngineBehaviour").Base<engine::Behaviour>();
}

}  // namespace VIror
