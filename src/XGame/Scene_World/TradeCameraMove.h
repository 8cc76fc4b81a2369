#pragma once
// Glides a tilemap scene's camera along a path of cells at a given speed: the cells' world points
// (their origin corners) are walked by a polyline walker, and once per frame, after the frame's
// other updates, the scene camera is pointed at the walker's position. A move ends on arrival
// (within 1 world unit of the last point) or by Stop; either posts CameraMoveStop without data on
// the component's own event manager. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VIror/Core/AStart/APathSegmentList.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace VIror {

class EventManager;
class TilemapScene;

class TradeCameraMove : public engine::Behaviour {
public:
    // The name of the stop event; scripts may read and replace it.
    static inline std::string CameraMoveStop = "CameraMoveStop";

    TradeCameraMove();
    const char* GetTypeName() const override { return "TradeCameraMove"; }

    void SetCurrentScene(TilemapScene* scene);
    TilemapScene* GetCurrentScene() const;
    // Starts a move: false without a scene. The points still held from an unfinished move stay in
    // front of the new ones and the walk restarts at the first of them. The combined list is
    // checked before anything changes: no point at all answers false, a single point throws
    // std::invalid_argument "Path must have a length of at least 2"; neither starts a move.
    bool MovePath(const std::vector<engine::Vector3Int>& path, float speed);
    // Ends a move (posting CameraMoveStop when one was in progress); the walker drops its path.
    void Stop();
    // Points the scene camera at the position and records it as the last position.
    void FinalizeMovement(engine::Vector3 nextPosition);
    const std::shared_ptr<EventManager>& GetEventManager();

    bool IsMoving() const { return _bmoving; }
    float GetSpeed() const { return _speed; }
    const std::vector<engine::Vector3Int>& GetPath() const { return _path; }
    // The point the camera was last pointed at; (0, 0, 0) while none is known.
    engine::Vector3 GetLastPosition() const { return lastPosition.value_or(engine::Vector3{}); }
    void SetLastPosition(engine::Vector3 p) { lastPosition = p; }
    const APathSegmentList& GetWalker() const { return _pathSegList; }

    // The per-frame step; a second call within one frame does nothing.
    void LateUpdate() override;

private:
    APathSegmentList _pathSegList;
    bool _bmoving = false;
    float _speed = 2.0f;
    // Unset until the camera is first pointed at something: a move's first step never stops on a
    // value the camera was never at. A move that begins while it is unset takes the camera's
    // centre.
    std::optional<engine::Vector3> lastPosition;
    std::vector<engine::Vector3Int> _path;
    std::shared_ptr<std::vector<engine::Vector3>> _worldPosPath;
    engine::Ref<TilemapScene> _currentScene;
    std::shared_ptr<EventManager> _eventManger;
    int _curFrameCount = -1;
};

}  // namespace VIror
