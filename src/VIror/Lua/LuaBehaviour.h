#pragma once
// One Lua script attached to a scene object. At creation the script's text runs in an environment
// table of its own whose reads fall back to the globals (writes stay in the table); the table holds
// c_LuaComp (this component) and each injection under its name. The script's c_Awake runs right
// after, c_Start before the first frame, c_Update every frame and c_OnDestroy at destruction; errors
// of those four leave the engine callback that called them. A component without a script does
// nothing. After destruction (or after the VM is gone) it calls nothing more.
#include <vector>

#include "VIror/Lua/Injection.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Behaviour.h"
#include "engine/lua/LuaRef.h"

namespace engine::lua {
class LuaEnv;
}

namespace VIror {

class LuaBehaviour : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "LuaBehaviour"; }

    engine::TextAsset* GetLuaScript() const { return luaScript.Get(); }
    void SetLuaScript(engine::TextAsset* script) { luaScript = script; }

    void Awake() override;
    void Start() override;
    void Update() override;
    // The references go whatever c_OnDestroy does: a script error there is passed on after them.
    void OnDestroy() override;

    engine::Ref<engine::TextAsset> luaScript;
    std::vector<Injection> injections;
    // The VM taken at the last creation of a LuaBehaviour; good until it is disposed of.
    static inline engine::lua::LuaEnv* luaEnv = nullptr;
    engine::lua::LuaTable scriptEnv;
    engine::lua::LuaFunction luaStart, luaUpdate, luaOnDestroy;

private:
    void Release();
};

}  // namespace VIror
