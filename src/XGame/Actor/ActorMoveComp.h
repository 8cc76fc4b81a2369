#pragma once
// Walks a figure of the home city along grid paths: searches a cell path through its seeker
// wrapper, turns it into points, walks them by distance at its speed times a road factor, the move
// speed factor of the tile under it and an eased slow-down, reports progress as named events on its
// own event manager, tells the other components of its object when its heading changes
// ("OnMsg_MoveDirChange") and drags a chain of followers along the same track. Positions are the
// object's local position, the scene grid's local space (the actor stands under the grid).
//
// Followers are held weakly: a destroyed follower drops out of its leader's chain and numbering;
// a destroyed leader releases its followers (FollowerIndex -1), which then walk on their own.
// Main thread only; a frame at steady state allocates nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "VIror/Base/IUpdate.h"
#include "VIror/Core/AStart/APathSegmentList.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "engine/base/Object.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/Fwd.h"
#include "engine/tween/Ease.h"

namespace VIror {

class ASeekerWarpper;
class EventManager;
class MainScene;
class TilemapScene;

class ActorMoveComp : public engine::Behaviour, public IUpdate {
public:
    static constexpr const char* MoveBegin = "MoveBegin";
    static constexpr const char* MoveStop = "MoveStop";
    static constexpr const char* MoveReach = "MoveReach";
    static constexpr const char* MovePositionChange = "MovePositionChange";
    static constexpr const char* MoveOnRoadChange = "MoveOnRoadChange";
    static constexpr const char* MoveBlocked = "MoveBlocked";
    static constexpr float MovePositionCheckLength = 0.1f;

    // The eased slow-down: `threshold` of the speed is taken away at full effect, reached after
    // `duration` seconds (not above 0: off); `during` counts the seconds so far.
    struct SpeedReductionInfo {
        float threshold = 0;
        float duration = -1;
        float during = 0;
        engine::EaseType easeType = engine::EaseType::Linear;
    };

    ActorMoveComp();
    ~ActorMoveComp() override;
    const char* GetTypeName() const override { return "ActorMoveComp"; }

    // Outcome of the last path: 0 normal, negative the weight of the blocked cell where the path
    // was cut, 1 nothing to report.
    int reachedEndOfPath = 0;

    bool GetMoveAlways() const { return _moveAlways; }
    void SetMoveAlways(bool v) { _moveAlways = v; }
    float GetAngle() const { return _angle; }
    void SetAngle(float angle);
    const std::shared_ptr<ASeekerWarpper>& GetSeekerWarpper() const { return _seekerWrapper; }
    void SetSeekerWarpper(std::shared_ptr<ASeekerWarpper> w) { _seekerWrapper = std::move(w); }
    float GetSpeed() const { return _speed; }
    void SetSpeed(float v) { _speed = v; }
    bool GetPause() const { return _bPause; }
    void SetPause(bool v) { _bPause = v; }
    float GetOnRoadSpeed() const { return _roadspeed; }
    void SetOnRoadSpeed(float v) { _roadspeed = v; }
    int GetOnRoadState() const { return _onRoadState; }
    int GetOnRoadData() const { return _onRoadData; }
    float GetOnDynamicBlockSpeed() const { return _dynmicBlockspeed; }
    void SetOnDynamicBlockSpeed(float v) { _dynmicBlockspeed = v; }
    // Made at first use.
    const std::shared_ptr<EventManager>& GetEventManager();
    float GetFollowerDistance() const { return _followDistance; }
    void SetFollowerDistance(float v) { _followDistance = v; }
    int GetFollowerIndex() const { return _followerIndex; }
    void SetFollowerIndex(int v) { _followerIndex = v; }
    const APathSegmentList& GetPathSegList() const { return _pathSegList; }
    const APathSegmentList& GetPrePathSegList() const { return _prePathSegList; }
    bool GetShowMovePath() const { return _bShowMovePath; }
    void SetShowMovePath(bool v) { _bShowMovePath = v; }
    engine::Color GetMovePathColor() const { return _movePathColor; }
    void SetMovePathColor(engine::Color c) { _movePathColor = c; }
    const SpeedReductionInfo& GetSpeedReductionInfo() const { return _speedReductionInfo; }

    void SetCurrentScene(TilemapScene* scene);
    TilemapScene* GetCurrentScene() const;
    // Moves to a point of the grid's local space; false without a seeker wrapper or a scene, or
    // when no path exists even with blocking off (the current walk then goes on unchanged).
    bool MoveTo(engine::Vector3 pos, bool ignorBlock);
    bool MoveToByCell(engine::Vector3Int cellPos, bool ignorBlock);
    void Stop();
    void SetMoveSpeedReduction(float threshold, float duration);
    bool IsMoving() const { return _bmoving; }
    // Appends the follower unless it is there already and renumbers the chain. Refused with one
    // logged error for null, the actor itself and a follower whose chain leads back to this actor.
    // A follower that follows another leader is taken from it first.
    void AddFollower(ActorMoveComp* follower);
    void RemoveFollower(ActorMoveComp* follower);
    int GetFollowerCount() const;
    // Seconds to walk the rest of the current path at this actor's speeds without slow-down; -1
    // without a path or a scene.
    float CalCurrentPathDuration();

    void OnUpdate(const std::any& param) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    using PointList = std::vector<engine::Vector3>;

    void Raise(const char* name);
    void RaiseBlocked(int weight);
    void MovementStep(float dt);
    // Places this actor on a walker at its current distance: position and heading.
    void PlaceOn(const APathSegmentList& walker);
    void UpdateHeading(engine::Vector3 tangent);
    void CopyTrackToFollowers();
    void PullFollowers(float distance);
    void StopFollow();
    // Not moving any more ("MoveStop" when it was), and the followers stop following.
    void EndMove();
    void DropDeadFollowers();
    void Renumber();
    void DrawMoveLine();

    std::shared_ptr<ASeekerWarpper> _seekerWrapper;
    APathSegmentList _pathSegList;
    bool _bmoving = false;
    float _angle = 0;
    float _speed = 1;
    float _roadspeed = 1;
    float _dynmicBlockspeed = 1;
    bool _bDirChange = false;
    bool _bPause = false;
    int _curFrameCount = -1;
    PointList _showPosList;
    std::vector<engine::Vector3Int> _resultCellList;
    std::shared_ptr<PointList> _resultMapPosList;
    std::shared_ptr<EventManager> _eventManger;
    engine::Ref<TilemapScene> _currentScene;
    engine::Ref<MainScene> _home;  // the scene as the home city, null for any other
    // The movable tile resource of _factorCell (null for none), as of map-cell edit count _factorAt.
    std::shared_ptr<MainSceneMgr::TileRes> _factorRes;
    engine::Vector3Int _factorCell;
    std::uint64_t _factorAt = UINT64_MAX;
    bool _moveAlways = true;
    engine::Vector3 _lastMovePos;
    int _onRoadState = 0;
    int _onRoadData = 0;
    float _followDistance = 1;
    std::vector<engine::Ref<ActorMoveComp>> _followerList;
    float _prePathDistance = 0;
    APathSegmentList _prePathSegList;
    std::shared_ptr<PointList> _prePathList;
    int _followerIndex = -1;
    bool _bShowMovePath = false;
    engine::Color _movePathColor{0, 1, 0, 1};
    engine::Ref<engine::LineRenderer> _lineRenderer;
    SpeedReductionInfo _speedReductionInfo;
    engine::Ref<ActorMoveComp> _leader;
    bool _registered = false;
};

}  // namespace VIror
