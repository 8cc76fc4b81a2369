/*
 * Moves a scene's camera by feeding the world points of cells to a walker and advancing it once
 * per frame. MovePath needs a scene from SetCurrentScene and fills the walker; LateUpdate then
 * adds speed times frame time to the distance walked and looks at the resulting point until it
 * nears the end.
 */
#include "XGame/Scene_World/TradeCameraMove.h"

#include <stdexcept>

#include "VIror/Core/Event/EventManager.h"
#include "VIror/Scene/SceneCamera.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"

namespace VIror {

// The list is never null: Stop swaps in a fresh empty one, so MovePath and LateUpdate can
// dereference it unchecked.
TradeCameraMove::TradeCameraMove() : _worldPosPath(std::make_shared<std::vector<engine::Vector3>>()) {}

void TradeCameraMove::SetCurrentScene(TilemapScene* scene) { _currentScene = scene; }
TilemapScene* TradeCameraMove::GetCurrentScene() const { return _currentScene.Get(); }

const std::shared_ptr<EventManager>& TradeCameraMove::GetEventManager() {
    if (!_eventManger) _eventManger = std::make_shared<EventManager>();
    return _eventManger;
}

bool TradeCameraMove::MovePath(const std::vector<engine::Vector3Int>& path, float speed) {
    TilemapScene* scene = _currentScene.Get();
    if (!scene) return false;
    // Works on a copy so that a throw below leaves the held points as they were. With three points
    // held, two new cells give five points, and an empty path restarts the held three at the new
    // speed.
    auto points = std::make_shared<std::vector<engine::Vector3>>(*_worldPosPath);
    points->reserve(points->size() + path.size());
    for (const engine::Vector3Int& cell : path) points->push_back(scene->CellToWorld(cell));
    if (points->empty()) return false;
    _pathSegList.SetPath(points);  // a single point throws here, before any state changes
    _path = path;
    _bmoving = true;
    _speed = speed;
    _worldPosPath = std::move(points);
    // The camera's centre on the path's plane: the walk's points are what it is pointed at.
    if (!lastPosition)
        if (SceneCamera* camera = scene->GetSceneCamera()) {
            const engine::Vector3 centre = camera->GetCenter();
            // The arrival test in LateUpdate also measures z, so the camera's own z would add a
            // distance unrelated to the walk.
            lastPosition = engine::Vector3{centre.x, centre.y, _worldPosPath->front().z};
        }
    return true;
}

void TradeCameraMove::Stop() {
    _pathSegList.SetPath(nullptr);
    if (!_bmoving) return;
    // The state is reset before the event goes out, so a listener that calls MovePath at once
    // starts from an empty list and its move is not undone.
    _bmoving = false;
    _worldPosPath = std::make_shared<std::vector<engine::Vector3>>();
    GetEventManager()->DispatchEvent(CameraMoveStop);
}

void TradeCameraMove::FinalizeMovement(engine::Vector3 nextPosition) {
    if (TilemapScene* scene = _currentScene.Get())
        if (SceneCamera* camera = scene->GetSceneCamera()) camera->LookAt(nextPosition);
    // Recorded even without a scene or camera, because the arrival test relies on it.
    lastPosition = nextPosition;
}

void TradeCameraMove::LateUpdate() {
    const int frame = engine::Time::GetFrameCount();
    if (frame == _curFrameCount) return;
    _curFrameCount = frame;
    if (!_bmoving) return;
    if (lastPosition && !_worldPosPath->empty()) {
        const engine::Vector3 d = *lastPosition - _worldPosPath->back();
        // Compares squared lengths: an offset of (0.6, 0.6, 0) gives 0.72 and stops, (0.8, 0.8, 0)
        // gives 1.28 and goes on. It tests the position of the previous step, so a path ending
        // where the camera already is stops at once.
        if (d.x * d.x + d.y * d.y + d.z * d.z < 1.0f) {
            Stop();
            return;
        }
    }
    _pathSegList.SetDistance(_pathSegList.GetDistance() + _speed * engine::Time::GetDeltaTime());
    FinalizeMovement(_pathSegList.GetPosition());
}

ENGINE_REGISTER(TradeCameraMove) {
    using M = TradeCameraMove;
    engine::lua::Class<M>("VIror.TradeCameraMove")
        .Base<engine::Behaviour>()
        .StaticProperty(
            "CameraMoveStop", [] { return M::CameraMoveStop; }, [](const std::string& name) { M::CameraMoveStop = name; })
        .Property("lastPosition", &M::GetLastPosition, &M::SetLastPosition)
        .Property("EventManager", &M::GetEventManager)
        .Method("SetCurrentScene", &M::SetCurrentScene)
        .Method("MovePath", &M::MovePath)
        .Method("Stop", &M::Stop)
        .Method("FinalizeMovement", &M::FinalizeMovement);
}

}  // namespace VIror
