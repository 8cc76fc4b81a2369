#pragma once
// The host of the one Lua VM. Its first use (Instance) makes the VM with "cjson" and the host's
// module loader, and the persistent object "LuaEngine" whose component calls the scripts every
// frame. StartGame requires "LuaMain" and runs C_Main(); DestoryInstance (at quit) drops every
// script callback and disposes of the VM. Main thread only.
//
// Script errors of the chunks run here (DoString, LoadScript, StartGame, ExitGame) and of C_Update
// are written to the engine's error log with their traceback and go no further.
#include <memory>
#include <optional>
#include <string>

#include "VIror/Base/Singleton.h"
#include "engine/core/Behaviour.h"
#include "engine/lua/LuaEnv.h"

namespace VIror {

class LuaEngine : public Singleton<LuaEngine> {
public:
    // The per-frame caller of the scripts, on the scene object "LuaEngine".
    class LuaEngineBehaviour : public engine::Behaviour {
    public:
        LuaEngineBehaviour();
        const char* GetTypeName() const override { return "LuaEngineBehaviour"; }
        void Start() override;
        void Update() override;
        void OnApplicationPause(bool pauseStatus) override;

        // Null until Start, and again once the engine it was taken from is destroyed.
        LuaEngine* _luaEngine = nullptr;
        int _lastOrientation = 0;
        // C_AppPause and C_AppResume as they were before the first frame; empty when undefined.
        engine::lua::LuaFunction appPause, appResume;

    private:
        friend class LuaEngine;
        void Forget();
    };

    static constexpr const char* DefaultScriptRootPath = "Assets/LuaScript/";
    // The log prefix of script errors caught by DoString.
    static constexpr const char* ErrorPrefix = "LuaException: ";

    ~LuaEngine() override;

    // Registers LuaHelper, requires "LuaMain", keeps C_Update and runs C_Main(). Never throws for a
    // script error: each step logs its own and the next one runs.
    void StartGame();
    // Runs "C_ExitMain()".
    void ExitGame();
    // Runs scriptContent as a chunk named chunkName, in env when given; results are dropped, script
    // errors logged. Does nothing once the VM is gone.
    void DoString(const std::string& scriptContent, const std::string& chunkName = "chunk",
                  const engine::lua::LuaTable* env = nullptr);
    // require(scriptName) in a chunk named chunkName: the name is an argument of the chunk, never
    // part of its text.
    void LoadScript(const std::string& scriptName, const std::string& chunkName = "chunk",
                    const engine::lua::LuaTable* env = nullptr);
    // The VM; null once disposed of.
    engine::lua::LuaEnv* GetLuaEnv() const;

    // The module loader. A name without ".lua" has its dots turned into "/" and ".lua" appended, and
    // filepath is rewritten to that (the chunk name the scripts see). The file read is
    // ScriptRootPath + filepath unless filepath already holds the root. Nothing when the module is
    // not found. Throws engine::Error for a name that is absolute or climbs out with "..".
    static std::optional<std::string> CustomLoader(std::string& filepath);

    static const std::string& GetScriptRootPath() { return s_scriptRootPath; }
    static void SetScriptRootPath(std::string path) { s_scriptRootPath = std::move(path); }

    // C_Update as StartGame found it; empty before the start and after destruction.
    engine::lua::LuaFunction luaUpdate;
    std::unique_ptr<engine::lua::LuaEnv> luaEnv;

protected:
    void OnInit() override;
    // Refuses (throws engine::Error) while a Lua call is running: the scripts cannot pull the VM
    // from under themselves. Otherwise drops C_Update, C_AppPause and C_AppResume and disposes of
    // the VM.
    void OnDestroy() override;

private:
    friend class Singleton<LuaEngine>;
    LuaEngine();
    void RunChunk(const std::string& text, const std::string& chunkName, const engine::lua::LuaTable* env,
                  const std::string* argument);
    static void LogScriptError(const std::exception& e);

    engine::Ref<LuaEngineBehaviour> m_behaviour;
    static inline std::string s_scriptRootPath = DefaultScriptRootPath;
};

}  // namespace VIror
