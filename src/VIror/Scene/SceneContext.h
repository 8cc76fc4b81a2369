#pragma once
// State shared by every scene component: the current tilemap scene, a cache of the engine's main
// camera, the scene event bus, the camera's pan speed and edge auto-move settings, and the
// callbacks fired when a scene becomes active or inactive. Static only; main thread only.
#include "VIror/Core/Event/EventManager.h"
#include "VIror/Scene/SceneCallback.h"
#include "engine/base/Object.h"
#include "engine/math/Vector.h"
#include "engine/render/Fwd.h"

namespace VIror {

class TilemapScene;

using TilemapSceneActiveCallback = SceneCallback<void>;

class SceneContext {
public:
    // Internal: the cached answer of GetCurrentTilemapScene, and the scene enabled last and
    // still enabled (set and cleared by TilemapScene). Weak: a destroyed scene reads as none.
    static inline engine::Ref<TilemapScene> TempCacheScene;
    static inline engine::Ref<TilemapScene> CurrentTilemapSceneRaw;
    static inline engine::Ref<engine::Camera> _camera;

    // The scene event bus; the event names are SceneEvent's.
    static inline VIror::EventManager EventManager;
    // World units of camera travel per screen pixel of drag, and the edge auto-move's step factor.
    static inline float CameraMoveSpeed = 0.01f;
    static inline engine::Vector3 CameraMoveDir{1, 1, 1};
    // While true and a press is held, the camera moves by CameraMoveDir x CameraMoveSpeed each
    // frame instead of following the finger.
    static inline bool CameraAutoMove = false;
    static inline bool CameraForceMove = false;
    static inline TilemapSceneActiveCallback OnSceneActive;
    static inline TilemapSceneActiveCallback OnSceneDeactive;

    // The current tilemap scene: the cached one; else, in game mode, the scene enabled last; else
    // the first active enabled TilemapScene found among the loaded objects (possibly none).
    static TilemapScene* GetCurrentTilemapScene();
    // The engine's main camera: the cached one, re-read when the cache is empty or force is true.
    static engine::Camera* CheckMainCamera(bool force);

    // Back to the initial values, listeners and bus included (tests).
    static void ResetForTests();
};

}  // namespace VIror
