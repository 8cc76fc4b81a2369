/*
 * Turns a move request into a list of points and advances the actor along it by distance, once per
 * frame. MoveTo fills the list and hands it to _pathSegList; OnUpdate, called by the Scheduler,
 * then either reports the arrival or lets MovementStep add speed times frame time to the walked
 * distance. Followers do not step themselves: they get copies of the leader's current and previous
 * tracks and are placed from its distance. A scene and a seeker wrapper must be set before MoveTo.
 */
#include "XGame/Actor/ActorMoveComp.h"

#include <cmath>
#include <string>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/Event/EventManager.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"
#include "VIror/Scene/TilemapScene.h"
#include "XGame/Actor/detail/HomeCell.h"
#include "XGame/Actor/detail/WalkTime.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MapCell/MapCellEdits.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/LineRenderer.h"

namespace VIror {

namespace {

// Compared with a squared length, so it stands for a distance of about 0.00001.
constexpr float kSamePoint = 9.9999994e-11f;
// A plain remaining distance along the path, not squared.
constexpr float kArrived = 0.0001f;

}  // namespace

ActorMoveComp::ActorMoveComp()
    : _resultMapPosList(std::make_shared<PointList>()), _prePathList(std::make_shared<PointList>()) {}

ActorMoveComp::~ActorMoveComp() = default;

// Only sets a flag; the next OnUpdate sends the message, so several changes within a frame give
// one message.
void ActorMoveComp::SetAngle(float angle) {
    if (angle != _angle) _bDirChange = true;
    _angle = angle;
}

const std::shared_ptr<EventManager>& ActorMoveComp::GetEventManager() {
    if (!_eventManger) _eventManger = std::make_shared<EventManager>();
    return _eventManger;
}

// Resetting _factorAt forces a new tile lookup, because the actor may stand in a cell with the
// same coordinates in the new scene.
void ActorMoveComp::SetCurrentScene(TilemapScene* scene) {
    _currentScene = scene;
    _home = detail::AsHome(scene);
    _factorAt = UINT64_MAX;
}

TilemapScene* ActorMoveComp::GetCurrentScene() const { return _currentScene.Get(); }

void ActorMoveComp::Raise(const char* name) {
    // Nobody can listen before the manager exists.
    if (_eventManger) _eventManger->DispatchEvent(std::string_view(name));
}

void ActorMoveComp::RaiseBlocked(int weight) {
    if (_eventManger) _eventManger->DispatchEvent(std::string_view(MoveBlocked), std::any(weight));
}

// A target practically at the current position succeeds at once, without a path or events.
// Otherwise the order matters: save the old track, build the new one, then copy both down the
// follower chain.
bool ActorMoveComp::MoveTo(engine::Vector3 pos, bool ignorBlock) {
    TilemapScene* scene = _currentScene.Get();
    if (!_seekerWrapper || !scene) return false;
    const engine::Vector3 start = GetTransform()->GetLocalPosition();
    if ((pos - start).SqrMagnitude() < kSamePoint) return true;

    DropDeadFollowers();
    // Followers lag behind the leader, so after a turn they must first finish the old track. Its
    // points are copied because the list it was set from is refilled below, and the walked
    // distance is kept to tell where on it the new track begins.
    if (!_followerList.empty()) {
        if (_pathSegList.IsValid()) {
            *_prePathList = *_pathSegList.GetPathList();
            _prePathSegList.SetPath(_prePathList);
            _prePathSegList.SetDistance(_pathSegList.GetDistance());
            _prePathDistance = _pathSegList.GetDistance();
        } else {
            _prePathSegList.SetPath(nullptr);
        }
    }
    reachedEndOfPath = 0;

    const engine::Vector3Int from = scene->LocalToCell(start), to = scene->LocalToCell(pos);
    if (!ignorBlock && from != to) {
        _resultCellList.clear();
        if (!_seekerWrapper->Search(from, to, _resultCellList)) {
            if (!_seekerWrapper->GetSeeker() || !_seekerWrapper->SearchIgnoringBlock(from, to, _resultCellList)) {
                // With 1, OnUpdate raises neither MoveReach nor MoveBlocked.
                reachedEndOfPath = 1;
                return false;
            }
            // Cut the path at the first cell blocked worse than everything before it.
            int lowest = 0;
            // The start cell's own weight is the baseline, so an actor already standing on a
            // blocked cell can still leave it. With weights -1, 0, -1, -3 the baseline is -1, the
            // cell at index 3 is worse, reachedEndOfPath becomes -3 and the first three cells
            // remain.
            for (size_t k = 0; k < _resultCellList.size(); ++k) {
                const int w = _resultCellList[k].z;
                if (k > 0 && w < 0 && w < lowest) {
                    reachedEndOfPath = w;
                    _resultCellList.resize(k);
                    break;
                }
                if (w < lowest) lowest = w;
            }
        }
        // A cut path ends at the centre of the last kept cell instead of the requested point. The
        // cut never happens at index 0, so back() has a cell to return.
        const engine::Vector3 end =
            reachedEndOfPath < 0 ? scene->CellToLocalCenter(_resultCellList.back()) : pos;
        _resultMapPosList->clear();
        _seekerWrapper->MergeCellList(start, end, _resultCellList, *_resultMapPosList);
    } else {
        // Within one cell, or with blocking ignored, the walk is a straight line without a search.
        _resultMapPosList->clear();
        _resultMapPosList->push_back(start);
        _resultMapPosList->push_back(pos);
    }
    _pathSegList.SetPath(_resultMapPosList->size() >= 2 ? _resultMapPosList : nullptr);
    CopyTrackToFollowers();
    // MoveBegin marks the change from rest to walking; a new target during a walk does not raise
    // it again.
    if (!_bmoving) {
        _bmoving = true;
        if (_eventManger) _eventManger->DispatchEvent(std::string_view(MoveBegin), std::any(std::string("xxx")));
    }
    return true;
}

bool ActorMoveComp::MoveToByCell(engine::Vector3Int cellPos, bool ignorBlock) {
    TilemapScene* scene = _currentScene.Get();
    if (!scene) return false;
    // Makes the next OnUpdate send the heading message even if the angle stays the same.
    _bDirChange = true;
    return MoveTo(scene->CellToLocalCenter(cellPos), ignorBlock);
}

void ActorMoveComp::Stop() {
    // The path is dropped before MoveStop goes out, so a walk that a listener starts from that
    // event keeps its new path.
    _pathSegList.SetPath(nullptr);
    EndMove();
}

// Drops both tracks, so no old points remain for a later pull, and reaches the followers' own
// followers through EndMove.
void ActorMoveComp::StopFollow() {
    EndMove();
    _pathSegList.SetPath(nullptr);
    _prePathSegList.SetPath(nullptr);
}

void ActorMoveComp::EndMove() {
    if (_bmoving) {
        // Cleared before the event, so a listener already sees the actor at rest and a nested Stop
        // raises no second MoveStop.
        _bmoving = false;
        Raise(MoveStop);
    }
    DropDeadFollowers();
    // StopFollow raises events whose listeners may change this list; the index is checked against
    // the current size on each pass, where an iterator could become invalid.
    for (size_t i = 0; i < _followerList.size(); ++i)
        if (ActorMoveComp* f = _followerList[i].Get()) f->StopFollow();
}

// Restarts the slow-down from zero, even if an earlier one is still in effect; the ease type stays
// as it was.
void ActorMoveComp::SetMoveSpeedReduction(float threshold, float duration) {
    _speedReductionInfo.threshold = threshold;
    _speedReductionInfo.duration = duration;
    _speedReductionInfo.during = 0;
}

void ActorMoveComp::DropDeadFollowers() {
    const size_t before = _followerList.size();
    std::erase_if(_followerList, [](const engine::Ref<ActorMoveComp>& r) { return !r; });
    // The numbers set each follower's lag, so those behind a gap must move up.
    if (_followerList.size() != before) Renumber();
}

void ActorMoveComp::Renumber() {
    for (size_t i = 0; i < _followerList.size(); ++i)
        if (ActorMoveComp* f = _followerList[i].Get()) f->_followerIndex = static_cast<int>(i);
}

// Counts live entries without removing the dead ones, since the method is const.
int ActorMoveComp::GetFollowerCount() const {
    int n = 0;
    for (const auto& r : _followerList) n += r ? 1 : 0;
    return n;
}

void ActorMoveComp::AddFollower(ActorMoveComp* follower) {
    if (!follower) {
        XDebug::LogError("ActorMoveComp.AddFollower: no follower");
        return;
    }
    // Walks up from this actor to the head of the chain. A loop would make CopyTrackToFollowers
    // and PullFollowers recurse without end; refusing it here also guarantees that this walk
    // terminates.
    for (ActorMoveComp* a = this; a; a = a->_leader.Get()) {
        if (a == follower) {
            XDebug::LogError("ActorMoveComp.AddFollower: {0} would follow itself", GetGameObject()->GetName());
            return;
        }
    }
    DropDeadFollowers();
    for (const auto& r : _followerList)
        if (r.Get() == follower) return;
    // Must come before the new link is set, because RemoveFollower clears the follower's leader
    // and index.
    if (ActorMoveComp* old = follower->_leader.Get(); old && old != this) old->RemoveFollower(follower);
    _followerList.emplace_back(follower);
    follower->_leader = this;
    Renumber();
}

void ActorMoveComp::RemoveFollower(ActorMoveComp* follower) {
    if (!follower) return;
    std::erase_if(_followerList, [&](const engine::Ref<ActorMoveComp>& r) { return !r || r.Get() == follower; });
    if (follower->_leader.Get() == this) follower->_leader = nullptr;
    follower->StopFollow();
    // An index of -1 lets OnUpdate step this actor on its own again.
    follower->_followerIndex = -1;
    Renumber();
}

// Gives each follower its own copy of the points and repeats this down the chain. It runs from
// MoveTo, so a follower added during a walk gets its track with the leader's next MoveTo.
void ActorMoveComp::CopyTrackToFollowers() {
    for (size_t i = 0; i < _followerList.size(); ++i) {
        ActorMoveComp* f = _followerList[i].Get();
        if (!f) continue;
        if (_pathSegList.IsValid()) {
            *f->_resultMapPosList = *_pathSegList.GetPathList();
            f->_pathSegList.SetPath(f->_resultMapPosList);
        } else {
            f->_pathSegList.SetPath(nullptr);
        }
        if (_prePathSegList.IsValid()) {
            *f->_prePathList = *_prePathSegList.GetPathList();
            f->_prePathSegList.SetPath(f->_prePathList);
            // The same distance goes to all levels, because PullFollowers measures everyone from
            // the start of the head's new track.
            f->_prePathSegList.SetDistance(_prePathDistance);
            f->_prePathDistance = _prePathDistance;
        }
        f->CopyTrackToFollowers();
    }
}

void ActorMoveComp::UpdateHeading(engine::Vector3 tangent) {
    // A zero-length segment has no direction: the heading stays.
    if (tangent.x == 0.0f && tangent.y == 0.0f) return;
    // Degrees from the positive x axis, brought into 0 up to but not including 360: the tangent
    // (0, -1) gives -90 + 360 = 270, and (1, 0) gives 360, which fmod turns into 0.
    const float heading = std::fmod(std::atan2(tangent.y, tangent.x) * 57.29578f + 360.0f, 360.0f);
    SetAngle(heading);
}

void ActorMoveComp::PlaceOn(const APathSegmentList& walker) {
    GetTransform()->SetLocalPosition(walker.GetPosition());
    UpdateHeading(walker.GetTangent());
}

// Places each follower one more follow distance behind than the one before it. A negative result
// lies before the new track's start and is counted back from where the old track was left: with
// the leader at 0.5, a follow distance of 1 and 3 walked on the old track, the first follower gets
// -0.5 and stands at 2.5 on the old one.
void ActorMoveComp::PullFollowers(float distance) {
    for (size_t i = 0; i < _followerList.size(); ++i) {
        ActorMoveComp* f = _followerList[i].Get();
        if (!f) continue;
        const float d = distance - static_cast<float>(f->_followerIndex + 1) * _followDistance;
        if (!f->_bmoving) {
            f->_bmoving = true;
            f->Raise(MoveBegin);
        }
        if (d >= 0) {
            if (f->_pathSegList.IsValid()) {
                f->_pathSegList.SetDistance(d);
                f->PlaceOn(f->_pathSegList);
            }
        } else if (f->_prePathSegList.IsValid() && d + f->_prePathDistance > 0) {
            f->_prePathSegList.SetDistance(d + f->_prePathDistance);
            f->PlaceOn(f->_prePathSegList);
        }
        // The follower's own distance is passed on, so lags add up along the chain.
        f->PullFollowers(d);
    }
}

void ActorMoveComp::MovementStep(float dt) {
    TilemapScene* scene = _currentScene.Get();
    engine::Transform* t = GetTransform();
    const engine::Vector3 here = t->GetLocalPosition();
    float factor = 1.0f;
    if (scene) {
        // The tile resource underfoot is looked up again when the actor enters another cell or a
        // map cell may have changed; its speed ratio is read every step, so edits of the resource's
        // float list or of the ratio's index reach the next step.
        const engine::Vector3Int cell = scene->LocalToCell(here);
        if (cell != _factorCell || _factorAt != MapCellEdits::journal.count) {
            _factorRes = detail::HomeMovableTile(_home.Get(), cell);
            _factorCell = cell;
            _factorAt = MapCellEdits::journal.count;
        }
        factor = detail::TileSpeedFactor(_factorRes.get());
    }
    float speed = factor * _speed * _roadspeed;
    SpeedReductionInfo& r = _speedReductionInfo;
    // The time counts only while the actor steps, not while it is paused or at rest. With
    // threshold 0.5, duration 2 and linear easing, the speed is multiplied by 0.75 after one
    // second and by 0.5 from two seconds on.
    if (r.duration > 0) {
        float e = 1;
        if (r.during < r.duration) {
            r.during = std::min(r.duration, r.during + dt);
            e = engine::Ease(r.easeType, r.during, r.duration, engine::kDefaultOvershoot, 0.0f);
        }
        speed *= 1 - e * r.threshold;
    }
    _pathSegList.SetDistance(_pathSegList.GetDistance() + speed * dt);
    PlaceOn(_pathSegList);
    const engine::Vector3 pos = t->GetLocalPosition();
    // Measured from the last reported position, not the last frame, so small steps add up:
    // straight steps of 0.04 raise the event on the third, at 0.12. Followers are placed without
    // this check and raise no such event.
    if ((pos - _lastMovePos).SqrMagnitude() >= MovePositionCheckLength * MovePositionCheckLength) {
        _lastMovePos = pos;
        Raise(MovePositionChange);
    }
    if (!_followerList.empty()) {
        DropDeadFollowers();
        PullFollowers(_pathSegList.GetDistance());
    }
}

void ActorMoveComp::OnUpdate(const std::any&) {
    const int frame = engine::Time::GetFrameCount();
    // Makes a second call within the same frame do nothing.
    if (frame == _curFrameCount) return;
    _curFrameCount = frame;
    // Comes before the checks below, so paused, resting and following actors also announce a new
    // heading. The flag is cleared first, so an angle changed by a receiver is announced in the
    // next frame.
    if (_bDirChange) {
        _bDirChange = false;
        GetGameObject()->SendMessage("OnMsg_MoveDirChange");
    }
    // An actor with a follower index is moved by its leader's PullFollowers.
    if (!_bmoving || _bPause || _followerIndex >= 0 || !_pathSegList.IsValid()) return;
    if (_pathSegList.GetRemainingDistance() < kArrived) {
        // The outcome is taken and reset before the event, so it is reported once. MoveReach or
        // MoveBlocked goes out ahead of the MoveStop that Stop raises.
        const int outcome = reachedEndOfPath;
        reachedEndOfPath = 1;
        if (outcome == 0) Raise(MoveReach);
        else if (outcome < 0) RaiseBlocked(outcome);
        if (_bmoving) Stop();
        DrawMoveLine();
        return;
    }
    MovementStep(engine::Time::GetDeltaTime());
    DrawMoveLine();
}

void ActorMoveComp::DrawMoveLine() {
    TilemapScene* scene = _currentScene.Get();
    const bool show = _bShowMovePath && scene && _pathSegList.IsValid();
    engine::LineRenderer* line = _lineRenderer.Get();
    if (!show) {
        // The component stays for the next showing; only its points are removed.
        if (line) line->SetPositionCount(0);
        return;
    }
    if (!line) {
        line = GetGameObject()->AddComponent<engine::LineRenderer>();
        line->SetSortingLayerName("Dynamic");
        line->SetSharedMaterial(GameContext::GetLineMaterial());
        line->SetStartWidth(0.02f);
        line->SetEndWidth(0.02f);
        line->SetUseWorldSpace(true);
        _lineRenderer = line;
    }
    line->SetStartColor(_movePathColor);
    line->SetEndColor(_movePathColor);
    _showPosList.clear();
    _pathSegList.GetRemainingPath(_showPosList);
    // Path points are in the grid's local space, while the line draws in world space.
    for (engine::Vector3& p : _showPosList) p = scene->LocalToWorld(p);
    line->SetPositions(_showPosList);
}

// Measured from the actor's present position; a slow-down set by SetMoveSpeedReduction is not
// passed on.
float ActorMoveComp::CalCurrentPathDuration() {
    if (!_pathSegList.IsValid()) return -1.0f;
    TilemapScene* scene = _currentScene.Get();
    if (!scene) return -1.0f;
    return detail::WalkDuration(scene, scene->GetSceneBlock(), GetTransform()->GetLocalPosition(),
                                *_pathSegList.GetPathList(),
                                {_speed, _roadspeed, _dynmicBlockspeed, 1.0f, -1.0f, engine::EaseType::Linear});
}

void ActorMoveComp::OnEnable() {
    Scheduler::Instance()->AddUpdate(this, false);
    _registered = true;
}

void ActorMoveComp::OnDisable() {
    // With _moveAlways set, a disabled actor stays registered and keeps walking. OnEnable then
    // adds it again, and the frame check in OnUpdate keeps it to one step per frame.
    if (!_moveAlways && _registered) {
        if (Scheduler* s = Scheduler::InstanceIfCreated()) s->RemoveUpdate(this);
        _registered = false;
    }
}

void ActorMoveComp::OnDestroy() {
    // At shutdown the scheduler may be gone already: no new one is made for this.
    if (Scheduler* s = Scheduler::InstanceIfCreated(); s && _registered) s->RemoveUpdate(this);
    _registered = false;
    // Followers walk on their own again; a follower leaves its leader's chain.
    for (size_t i = 0; i < _followerList.size(); ++i) {
        if (ActorMoveComp* f = _followerList[i].Get()) {
            // The link back is cut before StopFollow raises MoveStop, so a listener no longer
            // finds this dying leader.
            f->_leader = nullptr;
            f->StopFollow();
            f->_followerIndex = -1;
        }
    }
    _followerList.clear();
    if (ActorMoveComp* leader = _leader.Get()) {
        // Edits the leader's list directly; RemoveFollower would also call StopFollow and raise
        // MoveStop on the object being destroyed.
        std::erase_if(leader->_followerList, [&](const engine::Ref<ActorMoveComp>& r) { return !r || r.Get() == this; });
        leader->Renumber();
    }
    _leader = nullptr;
}


ENGINE_REGISTER(ActorMoveComp) {
    using M = ActorMoveComp;
    // Scripts use these strings, so renaming one breaks them while the C++ still builds. They can
    // set the current scene but not read it back.
    engine::lua::Class<M>("VIror.ActorMoveComp")
        .Base<engine::Behaviour>()
        .Constant("MoveBegin", std::string(M::MoveBegin))
        .Constant("MoveStop", std::string(M::MoveStop))
        .Constant("MoveReach", std::string(M::MoveReach))
        .Constant("MovePositionChange", std::string(M::MovePositionChange))
        .Constant("MoveOnRoadChange", std::string(M::MoveOnRoadChange))
        .Constant("MoveBlocked", std::string(M::MoveBlocked))
        .Constant("MovePositionCheckLength", M::MovePositionCheckLength)
        .Field("reachedEndOfPath", &M::reachedEndOfPath)
        .Property("MoveAlways", &M::GetMoveAlways, &M::SetMoveAlways)
        .Property("Angle", &M::GetAngle, &M::SetAngle)
        .Property("SeekerWarpper", &M::GetSeekerWarpper, &M::SetSeekerWarpper)
        .Property("Speed", &M::GetSpeed, &M::SetSpeed)
        .Property("Pause", &M::GetPause, &M::SetPause)
        .Property("OnRoadSpeed", &M::GetOnRoadSpeed, &M::SetOnRoadSpeed)
        .Property("OnRoadState", &M::GetOnRoadState)
        .Property("OnRoadData", &M::GetOnRoadData)
        .Property("OnDynamicBlockSpeed", &M::GetOnDynamicBlockSpeed, &M::SetOnDynamicBlockSpeed)
        .Property("EventManager", &M::GetEventManager)
        .Property("FollowerDistance", &M::GetFollowerDistance, &M::SetFollowerDistance)
        .Property("ShowMovePath", &M::GetShowMovePath, &M::SetShowMovePath)
        .Property("MovePathColor", &M::GetMovePathColor, &M::SetMovePathColor)
        .Method("SetCurrentScene", &M::SetCurrentScene)
        .Method("MoveTo", &M::MoveTo)
        .Method("MoveToByCell", &M::MoveToByCell)
        .Method("Stop", &M::Stop)
        .Method("SetMoveSpeedReduction", &M::SetMoveSpeedReduction)
        .Method("IsMoving", &M::IsMoving)
        .Method("AddFollower", &M::AddFollower)
        .Method("RemoveFollower", &M::RemoveFollower)
        .Method("CalCurrentPathDuration", &M::CalCurrentPathDuration);
}

}  // namespace VIror
