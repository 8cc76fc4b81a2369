#pragma once
// An ambient figure: queues idle and run orders, takes the next one each time its current
// animation completes a pass, plays a random animation of the order's list, turns its skeleton
// left or right and walks towards a run's target each frame. A figure without a skeletal
// animation component only moves. In the Scheduler's pass while enabled. Main thread.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Base/IUpdate.h"
#include "VIror/Base/Range.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace engine {
class AnimationState;
class SkeletonAnimation;
class TrackEntry;
}  // namespace engine

namespace VIror {

class IdleRunSpine : public engine::Behaviour, public IUpdate {
public:
    static inline int IdleCommand = 10;
    static inline int RunCommand = 20;
    struct Command {
        int type = 0;
        engine::Vector3 pos{};
    };

    std::vector<std::string> _idleList, _runList;
    Range _runSpeedRange{0.3f, 0.5f};
    float _runWeight = 0.5f;
    bool _isRuning = false;
    engine::Vector3 _moveDir{}, _moveTarget{};
    float _runSpeed = 0;
    std::deque<Command> _commandList;

    IdleRunSpine();
    ~IdleRunSpine() override;
    const char* GetTypeName() const override { return "IdleRunSpine"; }

    float GetRunWeight() const { return _runWeight; }
    void SetRunWeight(float w) { _runWeight = w; }
    void Idle();
    void Run(engine::Vector3 pos);
    void OnUpdate(const std::any& param) override;

    void IdleImp();
    void RunImp(engine::Vector3 pos);
    void UpdateDir(bool rightDir);
    void ChangeAnim(const std::string& animationName, bool loop);
    void OnAnimationComplete(engine::TrackEntry& entry);
    engine::SkeletonAnimation* GetSkeletonAnimation() const;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::SkeletonAnimation> _skeletonAnimation;
    std::shared_ptr<engine::AnimationState> _animationState;
    int _completeToken = 0;
    void Bind();
    void Unbind();
};

}  // namespace VIror
