#pragma once
// The skeletal-animation layer of an actor: owns the actor's animated skeleton, plays what the
// scripts request per track (batched into one update a frame), turns the heading of the actor's
// movement into one of four facings (2 and 3 drawn mirrored), reports the runtime's start, keyed
// event and completion callbacks as "AnimEvent" events with pooled SpineAnimEvent records, chooses
// and combines skins, and swaps single attachments between skeletons. Main thread.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Base/IUpdate.h"
#include "VIror/Base/Pool/ObjectPool.h"
#include "VIror/Scene/SceneObject/ITouchTarget.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"
#include "engine/skeleton/Skeleton.h"

namespace engine {
class Material;
class Shader;
class SkeletonAnimation;
class SkeletonDataAsset;
class AnimationState;
class TrackEntry;
struct SkeletonEvent;
class Skin;
}  // namespace engine

namespace VIror {

class EventManager;
class ActorSpineComp;

// The payload of the component's animation events; pooled, back in the pool right after dispatch.
class SpineAnimEvent {
public:
    std::string animName;
    std::string eventName;
    ActorSpineComp* actor = nullptr;
    void Clear() { actor = nullptr; }
};

class ActorSpineComp : public engine::Behaviour, public IUpdate, public ITouchTarget {
public:
    static constexpr const char* AnimEvent = "AnimEvent";
    static constexpr const char* AnimDirChangeEvent = "AnimDirChangeEvent";
    static constexpr const char* EventBegin = "begin";
    static constexpr const char* EventEnd = "end";
    static constexpr const char* EventReturn = "return";
    static ObjectPool<SpineAnimEvent>& s_eventPool();

    struct AnimInfo {
        std::string animName;
        bool animLoop = false;
        int animTrackIndex = 0;
        bool bAdd = false;
        bool dirty = false;
    };

    // A child actor that follows a bone of this actor's skeleton.
    struct ActorChildInfo {
        engine::Ref<ActorSpineComp> child;
        bool transformDir = false;  // stored with the child; the follow step does not read it
        std::string boneName;       // found again by name when the skeleton is replaced
        engine::BoneRef bone;       // empty without a skeleton
    };

    ActorSpineComp();
    ~ActorSpineComp() override;
    const char* GetTypeName() const override { return "ActorSpineComp"; }

    // Loading.
    static engine::GameObject* LoadSkeletionAnimation(const std::string& path);
    void LoadSkeletonData(engine::GameObject* animObject, bool bySceneLoad);
    void UnloadSkeletonData();

    // Requests.
    void ChangeAction(int trackIndex, const std::string& animationName, bool loop, bool bAdd);
    void AddAnimation(int trackIndex, const std::string& animationName, bool loop) {
        ChangeAction(trackIndex, animationName, loop, true);
    }
    void ChangeActionWithIndex(int trackIndex, int index, bool loop);
    void ClearTrack(int trackIndex);
    void ForceUpdate();

    engine::Skeleton* GetSkeleton() const;
    engine::SkeletonAnimation* GetSkeletonAnimation() const;
    std::string GetAnimName() const;
    void SetAnimName(const std::string& name);
    bool GetAnimLoop() const;
    void SetAnimLoop(bool loop);
    float GetAnimSpeed() const { return _curAnimSpeed; }
    void SetAnimSpeed(float speed);
    bool GetPause() const { return _bPause; }
    void SetPause(bool pause);
    int GetDir() const { return _dir; }
    void SetDir(int dir);
    const std::shared_ptr<EventManager>& GetEventManager();
    float GetSpineScaleX() const { return _spineScaleX; }
    void SetSpineScaleX(float s) { _spineScaleX = s; }
    float GetSpineScaleY() const { return _spineScaleY; }
    void SetSpineScaleY(float s) { _spineScaleY = s; }
    engine::Vector3 GetContentScale() const { return _contentScale; }
    void SetContentScale(engine::Vector3 s) { _contentScale = s; }
    bool GetInCameraView() const;
    // The skeleton's colour components; without a skeleton 0 (read) or nothing (write), with a warning.
    float GetR() const;
    float GetG() const;
    float GetB() const;
    float GetA() const;
    void SetR(float v);
    void SetG(float v);
    void SetB(float v);
    void SetA(float v);
    engine::Bounds GetSpineBounds() const;
    void SetSpineBounds(engine::Bounds) {}

    // Facing from the movement's heading.
    void OnMsg_MoveDirChange();
    bool ReceiveMessage(std::string_view method, const std::any& argument) override;

    bool GetTouchTarget(engine::Vector3 worldPos, int mask) override;
    int GetTouchTargetSortIndex() override { return 1; }
    engine::GameObject* gameObject() const override { return GetGameObject(); }
    bool Contains(engine::Vector3 worldPos) const;
    void SetSorttingLayerId(int sortingLayerId, int sortingOrder);
    float SetUIScale(bool uiScale);

    // Skins and attachments.
    void SetSkin(const std::string& skinName);
    void StartCombineSkin();
    void AddCombineSkin(const std::string& skinName);
    void FinishCombineSkin();
    std::string ChangeModelPart(ActorSpineComp* srcSpine, const std::string& srcSlotName,
                                const std::string& srcAttachmentName, const std::string& myslotName);

    // Shaders: per-actor copies of the atlas materials with the shader (none: back to the atlas's).
    void ReplaceShader(engine::Shader* shader);

    // Bone followers.
    void AddChild(ActorSpineComp* child, const std::string& pBoneName, bool transformDir);
    void RemoveChild(ActorSpineComp* child);
    void ResetBoneFollowerTransform();
    void UpdateFollowerAnimation(engine::Bone* pBone, engine::Transform* pTransform);
    bool GetBFollowRotation() const { return _bFollowRotation; }
    void SetBFollowRotation(bool v) { _bFollowRotation = v; }
    bool GetBFollowScale() const { return _bFollowScale; }
    void SetBFollowScale(bool v) { _bFollowScale = v; }
    bool GetBFollowXYPostion() const { return _bFollowXYPostion; }
    void SetBFollowXYPostion(bool v) { _bFollowXYPostion = v; }
    engine::Vector2 GetFollowOffsetXY() const { return _followOffsetXY; }
    void SetFollowOffsetXY(engine::Vector2 v) { _followOffsetXY = v; }
    const std::vector<ActorChildInfo>& ChildList() const { return _childList; }

    void OnUpdate(const std::any& param) override;
    void OnDestroy() override;

    // Requests by track: not yet applied, and applied.
    const std::map<int, AnimInfo>& TempAnimInfoList() const { return _tempAnimInfoList; }
    const std::map<int, AnimInfo>& CurAnimInfoList() const { return _curAnimInfoList; }

private:
    engine::Ref<engine::SkeletonDataAsset> _skeletonDataAsset;
    engine::Ref<engine::SkeletonAnimation> _skeletonAnimation;
    std::shared_ptr<engine::AnimationState> _animationState;
    std::shared_ptr<EventManager> _eventManger;
    int _dir = 2;
    float _curAnimSpeed = 1;
    bool _bPause = false;
    std::map<int, AnimInfo> _tempAnimInfoList;
    std::map<int, AnimInfo> _curAnimInfoList;
    bool _combineSkinState = false;
    std::shared_ptr<engine::Skin> _combineSkin;
    bool _bySceneLoad = false;
    float _spineScaleX = 1, _spineScaleY = 1;
    engine::Vector3 _contentScale{1, 1, 1};
    int _startToken = 0, _eventToken = 0, _completeToken = 0;
    std::vector<int> _trackScratch;
    engine::Vector2 _followOffsetXY{};
    bool _bFollowRotation = false, _bFollowScale = false, _bFollowXYPostion = false;
    std::vector<ActorChildInfo> _childList;
    int _localToken = 0;
    std::vector<std::unique_ptr<engine::Material>> _shaderCopies;  // owned; listed in the override map

    void OnUpdateLocal();
    void RebindChildren();
    void DropShaderCopies();

    void UpdateAnimation();
    void CheckAnimInfo(std::map<int, AnimInfo>& list);
    void Schedule();
    void RaiseAnim(const char* type, const std::string& animName, const std::string& eventName);
    std::string RequestName(int track) const;
    bool NeedSkeleton(const char* operation) const;
};

}  // namespace VIror
