/*
 * Resolves the shared scene state on demand, resets it and opens it to scripts. The scene and
 * camera lookups each keep a weak cached result and search again only when that cache is empty or
 * a refresh is forced. Scripts reach the same static values through the registrations below, so a
 * write from either side is seen by both.
 */
#include "VIror/Scene/SceneContext.h"

#include "VIror/Core/GameContext.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"

#include <optional>
#include "engine/lua/LuaRef.h"
#include "engine/render/Camera.h"

namespace VIror {

// A live cached scene wins over CurrentTilemapSceneRaw, so a newly enabled scene is answered only
// once TempCacheScene has been reset or its scene destroyed.
TilemapScene* SceneContext::GetCurrentTilemapScene() {
    if (TilemapScene* cached = TempCacheScene.Get()) return cached;
    if (GameContext::GameMode) TempCacheScene = CurrentTilemapSceneRaw;
    // Also reached in game mode when no scene is enabled. A search that finds nothing leaves the
    // cache empty, so the next call searches again.
    if (!TempCacheScene) TempCacheScene = engine::FindObjectOfType<TilemapScene>();
    return TempCacheScene.Get();
}

engine::Camera* SceneContext::CheckMainCamera(bool force) {
    if (force || !_camera) _camera = engine::Camera::GetMain();
    return _camera.Get();
}

// The values set here repeat the initializers in the header; change both together.
void SceneContext::ResetForTests() {
    TempCacheScene.Reset();
    CurrentTilemapSceneRaw.Reset();
    _camera.Reset();
    EventManager.ClearEvent();
    CameraMoveSpeed = 0.01f;
    CameraMoveDir = {1, 1, 1};
    CameraAutoMove = false;
    CameraForceMove = false;
    OnSceneActive.Clear();
    OnSceneDeactive.Clear();
}

// A script listener is keyed by its Lua function, so removing the same function removes it.
ENGINE_REGISTER(TilemapSceneActiveCallback) {
    using M = TilemapSceneActiveCallback;
    using engine::lua::LuaFunction;
    engine::lua::Class<M>("VIror.TilemapSceneActiveCallback")
        .Method("Add", [](M& m, const LuaFunction& f) { m.Add([f] { f.Call(); }, &m, f.Key()); })
        .Method("Remove", [](M& m, const LuaFunction& f) { m.Remove(&m, f.Key()); })
        .Property("Count", [](const M& m) { return static_cast<int>(m.Count()); });
}

ENGINE_REGISTER(SceneContext) {
    using M = SceneContext;
    // EventManager and the two callbacks are handed out by pointer, so scripts work on the shared
    // objects. Reading CurrentTilemapScene runs the lookup and may fill its cache.
    engine::lua::Class<M>("VIror.SceneContext")
        .StaticProperty("EventManager", [] { return &M::EventManager; })
        .StaticProperty("CurrentTilemapScene", [] { return M::GetCurrentTilemapScene(); })
        .StaticProperty("CameraMoveSpeed", [] { return M::CameraMoveSpeed; }, [](float v) { M::CameraMoveSpeed = v; })
        .StaticProperty("CameraMoveDir", [] { return M::CameraMoveDir; }, [](engine::Vector3 v) { M::CameraMoveDir = v; })
        .StaticProperty("CameraAutoMove", [] { return M::CameraAutoMove; }, [](bool v) { M::CameraAutoMove = v; })
        .StaticProperty("CameraForceMove", [] { return M::CameraForceMove; }, [](bool v) { M::CameraForceMove = v; })
        // Read: the callback (Add, Remove, Count); written with a function: its only listener.
        .StaticProperty("OnSceneActive", [] { return &M::OnSceneActive; },
                        [](const std::optional<engine::lua::LuaFunction>& f) { AssignScriptListener(M::OnSceneActive, f); })
        .StaticProperty("OnSceneDeactive", [] { return &M::OnSceneDeactive; },
                        [](const std::optional<engine::lua::LuaFunction>& f) { AssignScriptListener(M::OnSceneDeactive, f); })
        .Static("CheckMainCamera", &M::CheckMainCamera);
}

}  // namespace VIror
