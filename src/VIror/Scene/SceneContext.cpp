#include "VIror/Scene/SceneContext.h"

#include "VIror/Scene/TilemapScene.h"
#include "XGame/GameContext.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"

namespace VIror {

TilemapScene* SceneContext::GetCurrentTilemapScene() {
    if (TilemapScene* cached = TempCacheScene.Get()) return cached;
    if (GameContext::GameMode) TempCacheScene = CurrentTilemapSceneRaw;
    if (!TempCacheScene) TempCacheScene = engine::FindObjectOfType<TilemapScene>();
    return TempCacheScene.Get();
}

engine::Camera* SceneContext::CheckMainCamera(bool force) {
    if (force || !_camera) _camera = engine::Camera::GetMain();
    return _camera.Get();
}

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

}  // namespace VIror
