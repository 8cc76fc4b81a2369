/*
 * Runs a figure from a queue of orders. Idle and Run only append to _commandList; the animation's
 * Complete event takes one order off and passes it to IdleImp or RunImp, which pick an animation
 * and set the movement state. OnUpdate reads that state each frame to move the figure. Bind
 * connects the event and Unbind disconnects it, so orders are taken from the queue only in
 * between.
 */
#include "VIror/Scene/Actor/IdleRunSpine.h"

#include "engine/lua/Register.h"

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Scheduler.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace VIror {

IdleRunSpine::IdleRunSpine() = default;
IdleRunSpine::~IdleRunSpine() = default;

engine::SkeletonAnimation* IdleRunSpine::GetSkeletonAnimation() const { return _skeletonAnimation.Get(); }

void IdleRunSpine::Bind() {
    // Awake and Start both call this. Without the guard a second handler would be added, and each
    // completed pass would take two orders from the queue.
    if (_animationState) return;
    engine::SkeletonAnimation* anim = GetGameObject()->GetComponent<engine::SkeletonAnimation>();
    if (!anim || !anim->GetAnimationStatePtr()) return;  // only moves
    _skeletonAnimation = anim;
    _animationState = anim->GetAnimationStatePtr();
    // The handler holds a bare this, so the token is kept for Unbind to remove it.
    _completeToken = _animationState->Complete.Add([this](engine::TrackEntry& e) { OnAnimationComplete(e); });
}

void IdleRunSpine::Unbind() {
    // The animation state is shared and may outlive this component, so the handler has to go
    // before the component does.
    if (_animationState) _animationState->Complete.Remove(_completeToken);
    _animationState.reset();
}

void IdleRunSpine::Awake() { Bind(); }
// The skeletal animation may come after this component in its object: bound once all are awake.
void IdleRunSpine::Start() { Bind(); }
void IdleRunSpine::OnEnable() { Scheduler::Instance()->AddUpdate(this, false); }
void IdleRunSpine::OnDisable() { Scheduler::Instance()->RemoveUpdate(this); }
void IdleRunSpine::OnDestroy() { Unbind(); }

void IdleRunSpine::Idle() {
    // An order with no animation to play is dropped here, without a log entry.
    if (!_idleList.empty()) _commandList.push_back({IdleCommand, {}});
}

void IdleRunSpine::Run(engine::Vector3 pos) {
    if (!_runList.empty()) _commandList.push_back({RunCommand, pos});
}

void IdleRunSpine::OnAnimationComplete(engine::TrackEntry&) {
    if (_commandList.empty()) return;
    // Copied, not referenced: pop_front destroys the element while its type and position are still
    // needed.
    const Command c = _commandList.front();
    _commandList.pop_front();
    if (c.type == RunCommand) RunImp(c.pos);
    else if (c.type == IdleCommand) IdleImp();
}

void IdleRunSpine::IdleImp() {
    // Cleared before the list is looked at, so an idle order ends the movement even if no
    // animation is left to play.
    _isRuning = false;
    if (_idleList.empty()) return;
    // The size serves as the upper bound, which relies on Range leaving that bound out for
    // integers.
    ChangeAnim(_idleList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_idleList.size())))], true);
}

void IdleRunSpine::RunImp(engine::Vector3 pos) {
    _moveTarget = pos;
    _isRuning = true;
    const engine::Vector3 d = pos - GetTransform()->GetLocalPosition();
    const float len = d.Magnitude();
    // A target practically at the figure's position gives a zero direction instead of a division
    // by zero. Otherwise the direction has length 1: an offset of (3, 4, 0) gives (0.6, 0.8, 0).
    _moveDir = len > 1e-5f ? d / len : engine::Vector3{};
    // Drawn anew for each run, so the same figure varies its pace.
    _runSpeed = engine::Random::Range(_runSpeedRange.min, _runSpeedRange.max);
    // Zero counts as left, so a run straight up or down also turns the skeleton left.
    UpdateDir(_moveDir.x > 0);
    // The list is public and may have been emptied since Run queued the order; the movement set
    // above still applies.
    if (_runList.empty()) return;
    ChangeAnim(_runList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_runList.size())))], true);
}

void IdleRunSpine::UpdateDir(bool rightDir) {
    if (const engine::SkeletonAnimation* a = _skeletonAnimation.Get(); a && a->GetSkeleton())
        a->GetSkeleton()->scaleX = rightDir ? 1.0f : -1.0f;
}

void IdleRunSpine::ChangeAnim(const std::string& animationName, bool loop) {
    const engine::SkeletonAnimation* a = _skeletonAnimation.Get();
    if (!a || !_animationState) return;
    // The name is looked up first, so an unknown one is logged and leaves the current animation in
    // place.
    if (_animationState->GetData().FindAnimation(animationName)) _animationState->SetAnimation(0, animationName, loop);
    else XDebug::LogError("ChangeAnim Animation not found {0}", animationName);
}

void IdleRunSpine::OnUpdate(const std::any&) {
    if (!_isRuning) return;
    engine::Transform* t = GetTransform();
    const engine::Vector3 p = t->GetLocalPosition();
    if ((_moveTarget - p).SqrMagnitude() > 1e-5f)
        t->SetLocalPosition(p + _moveDir * (engine::Time::GetDeltaTime() * _runSpeed));
}

// OnUpdate is wrapped so that scripts can call it without an argument; the empty std::any it
// passes is ignored.
ENGINE_REGISTER(IdleRunSpine) {
    engine::lua::Class<IdleRunSpine>("VIror.IdleRunSpine").Base<engine::Behaviour>()
        .Method("Idle", &IdleRunSpine::Idle)
        .Method("Run", &IdleRunSpine::Run)
        .Method("OnUpdate", [](IdleRunSpine& s) { s.OnUpdate({}); })
        .Property("RunWeight", &IdleRunSpine::GetRunWeight, &IdleRunSpine::SetRunWeight)
        .Field("_idleList", &IdleRunSpine::_idleList)
        .Field("_runList", &IdleRunSpine::_runList)
        .Field("_runSpeedRange", &IdleRunSpine::_runSpeedRange)
        .Field("_runWeight", &IdleRunSpine::_runWeight)
        .DocumentOnly({"_idleList", "_runList", "_runSpeedRange", "_runWeight"});
}

}  // namespace VIror
