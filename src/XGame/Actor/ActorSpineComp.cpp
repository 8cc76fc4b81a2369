/*
 * Drives one actor's animated skeleton from requests keyed by track. Requests wait in a pending
 * map, OnUpdate moves the dirty ones to the applied map, and UpdateAnimation brings the runtime's
 * tracks into line with that map. Handlers hooked up in LoadSkeletonData send runtime callbacks
 * back out as events and, on each local update, place the child actors that follow bones. Skin,
 * colour, shader and AddChild calls need a loaded skeleton, while ChangeAction requests made
 * earlier are kept and played once one loads. The closing block binds all this to Lua.
 */
#include "XGame/Actor/ActorSpineComp.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetObject.h"
#include "VIror/Core/Event/EventManager.h"
#include "XGame/Actor/ActorMoveComp.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonDataAsset.h"
#include "engine/skeleton/SkeletonRenderer.h"

namespace VIror {

namespace {
// Rounds of newly dirty requests one step applies; requests made in the last round wait for the
// next frame's step, which the request itself registered.
constexpr int kMaxRequestRounds = 4;
}  // namespace

// One pool, built at first use, serves all components. Clear resets just the actor pointer, so
// RaiseAnim has to overwrite both strings on every record it takes.
ObjectPool<SpineAnimEvent>& ActorSpineComp::s_eventPool() {
    static ObjectPool<SpineAnimEvent> pool(nullptr, [](SpineAnimEvent& e) { e.Clear(); });
    return pool;
}

ActorSpineComp::ActorSpineComp() : _combineSkin(std::make_shared<engine::Skin>("CombineSkin")) {}
// Defined here and not in the header because destroying _shaderCopies needs the complete
// engine::Material type, which the header only forward-declares.
ActorSpineComp::~ActorSpineComp() = default;

// Null in two cases: no live animation object, or an animation object that has no skeleton.
// Callers test this one result for both.
engine::Skeleton* ActorSpineComp::GetSkeleton() const {
    const engine::SkeletonAnimation* a = _skeletonAnimation.Get();
    return a ? a->GetSkeleton() : nullptr;
}

engine::SkeletonAnimation* ActorSpineComp::GetSkeletonAnimation() const { return _skeletonAnimation.Get(); }

bool ActorSpineComp::NeedSkeleton(const char* operation) const {
    if (GetSkeleton()) return true;
    engine::Debug::LogWarning(std::string("ActorSpineComp.") + operation + ": no skeleton is loaded");
    return false;
}

// Created on first request. Until someone asks for the manager, RaiseAnim drops its events, so a
// listener hears nothing raised before this call.
const std::shared_ptr<EventManager>& ActorSpineComp::GetEventManager() {
    if (!_eventManger) _eventManger = std::make_shared<EventManager>();
    return _eventManger;
}

// ---- loading ----

engine::GameObject* ActorSpineComp::LoadSkeletionAnimation(const std::string& path) {
    AssetObject* handle = AssetManager::Instance()->LoadAsset(path, engine::AssetType::SkeletonData);
    auto* asset = handle ? handle->assetAs<engine::SkeletonDataAsset>() : nullptr;
    if (!asset) return nullptr;
    // Paired with the Release in UnloadSkeletonData, which runs only if the returned object was
    // handed to LoadSkeletonData with bySceneLoad false. Passing true would leave this reference
    // held.
    handle->Retain();
    engine::SkeletonAnimation* anim = engine::SkeletonAnimation::NewSkeletonAnimationGameObject(asset);
    anim->SetUpdateWhenInvisible(engine::SkeletonUpdateMode::AnimationStateOnly);
    return anim->GetGameObject();
}

void ActorSpineComp::LoadSkeletonData(engine::GameObject* animObject, bool bySceneLoad) {
    engine::SkeletonAnimation* anim = animObject ? animObject->GetComponent<engine::SkeletonAnimation>() : nullptr;
    // Checked before the unload, so an object without the animation component leaves the present
    // skeleton in place.
    if (!anim) return;
    UnloadSkeletonData();
    // Set after UnloadSkeletonData, which still needs the old flag to decide whether the outgoing
    // asset is released.
    _bySceneLoad = bySceneLoad;
    if (animObject != GetGameObject()) animObject->GetTransform()->SetParent(GetTransform(), true);
    _skeletonAnimation = anim;
    // A shared pointer, so the handlers below can still be removed from the state when the
    // animation object has already been destroyed.
    _animationState = anim->GetAnimationStatePtr();
    _skeletonDataAsset = anim->GetSkeletonDataAsset();
    if (_animationState) {
        // The event carries the name of the request applied to the track, not one read from the
        // entry. That is why OnUpdate fills _curAnimInfoList before it lets UpdateAnimation start
        // anything.
        _startToken = _animationState->Start.Add([this](engine::TrackEntry& e) {
            RaiseAnim(AnimEvent, RequestName(e.GetTrackIndex()), EventBegin);
        });
        _eventToken = _animationState->Event.Add([this](engine::TrackEntry& e, const engine::SkeletonEvent& ev) {
            RaiseAnim(AnimEvent, RequestName(e.GetTrackIndex()), ev.GetName());
        });
        _completeToken = _animationState->Complete.Add([this](engine::TrackEntry& e) {
            // Name and loop flag are read before the first dispatch, because a listener may change
            // the requests or the track. A looping "run" raises "end" and then "return", both
            // named "run"; a one-shot raises "end" alone.
            const std::string name = RequestName(e.GetTrackIndex());
            const bool loop = e.GetLoop();
            RaiseAnim(AnimEvent, name, EventEnd);
            if (loop) RaiseAnim(AnimEvent, name, EventReturn);
        });
    }
    _localToken = anim->UpdateLocal.Add([this](engine::SkeletonAnimation&) { OnUpdateLocal(); });
    RebindChildren();
    // Both maps are pruned against the new skeleton before UpdateAnimation plays from them, so a
    // track above 0 is not started with a name that skeleton lacks. Schedule then covers requests
    // that are still dirty.
    CheckAnimInfo(_tempAnimInfoList);
    CheckAnimInfo(_curAnimInfoList);
    UpdateAnimation();
    Schedule();
}

// Each part checks its own handle, so a call with nothing loaded, or after the animation object
// has died, handles only what is left. LoadSkeletonData relies on this for its first load.
void ActorSpineComp::UnloadSkeletonData() {
    engine::SkeletonAnimation* anim = _skeletonAnimation.Get();
    // Goes first because it reaches the override map through the animation object, which is
    // destroyed further down.
    DropShaderCopies();
    if (anim) anim->UpdateLocal.Remove(_localToken);
    if (_skeletonDataAsset) {
        if (!_bySceneLoad)
            if (AssetObject* handle = AssetManager::Instance()->GetAssetObject(_skeletonDataAsset.Get())) handle->Release();
        _skeletonDataAsset.Reset();
    }
    if (_animationState) {
        _animationState->Start.Remove(_startToken);
        _animationState->Event.Remove(_eventToken);
        _animationState->Complete.Remove(_completeToken);
        _animationState.reset();
    }
    if (anim) {
        engine::GameObject* go = anim->GetGameObject();
        if (go == GetGameObject()) {
            // Loaded onto the actor's own object: only the runtime's components go, never the actor.
            if (auto* r = go->GetComponent<engine::SkeletonRenderer>()) engine::Object::Destroy(r);
            engine::Object::Destroy(anim);
        } else {
            engine::Object::Destroy(go);
        }
    }
    _skeletonAnimation.Reset();
    // No child may keep a bone of the skeleton that is going.
    for (ActorChildInfo& c : _childList) c.bone = {};
}

void ActorSpineComp::OnDestroy() {
    UnloadSkeletonData();
    // The scheduler was given a plain this pointer, so the registration must go before the
    // component does.
    Scheduler::Instance()->RemoveUpdate(this);
}

// Drops requests whose animation the loaded skeleton lacks, but keeps track 0 under the name
// "idle", since UpdateAnimation plays nothing at all without a track 0. With neither "run" nor
// "blink" in the data, {0: run, 1: blink} becomes {0: idle}. "idle" itself is not looked up here.
void ActorSpineComp::CheckAnimInfo(std::map<int, AnimInfo>& list) {
    const engine::SkeletonDataAsset* asset = _skeletonDataAsset.Get();
    if (!asset) return;
    const engine::SkeletonData& data = *asset->GetSkeletonData();
    for (auto it = list.begin(); it != list.end();) {
        if (data.FindAnimation(it->second.animName)) {
            ++it;
        } else if (it->first == 0) {
            it->second.animName = "idle";
            ++it;
        } else {
            it = list.erase(it);
        }
    }
}

// ---- requests ----

void ActorSpineComp::Schedule() { Scheduler::Instance()->AddUpdate(this, true); }

// Only records the request; nothing plays until OnUpdate. There is one pending entry per track, so
// the last call wins: "run" then "jump" on track 0 within a frame applies just "jump". The name is
// not checked here, which lets requests precede loading.
void ActorSpineComp::ChangeAction(int trackIndex, const std::string& animationName, bool loop, bool bAdd) {
    AnimInfo& info = _tempAnimInfoList[trackIndex];
    info.animName = animationName;
    info.animLoop = loop;
    info.animTrackIndex = trackIndex;
    info.bAdd = bAdd;
    info.dirty = true;
    Schedule();
}

// Turns a position in the skeleton data's animation list into a name; with 5 animations, 0 to 4
// are accepted and the rest ignored. Unlike ChangeAction, a call without a loaded asset is
// dropped, as there is no list to look in.
void ActorSpineComp::ChangeActionWithIndex(int trackIndex, int index, bool loop) {
    const engine::SkeletonDataAsset* asset = _skeletonDataAsset.Get();
    if (!asset) return;
    const auto& anims = asset->GetSkeletonData()->animations;
    if (index < 0 || static_cast<size_t>(index) >= anims.size()) return;
    ChangeAction(trackIndex, anims[static_cast<size_t>(index)].name, loop, false);
}

// The track leaves both maps, otherwise the next UpdateAnimation would start it again. Clearing
// track 0 also makes UpdateAnimation return early for the other tracks until track 0 is requested
// anew. Without an animation state the maps are left as they are.
void ActorSpineComp::ClearTrack(int trackIndex) {
    if (!_animationState) return;
    _tempAnimInfoList.erase(trackIndex);
    _curAnimInfoList.erase(trackIndex);
    // Resets the whole skeleton, not just what this track moved; the remaining tracks show again
    // when they are next applied.
    if (engine::Skeleton* s = GetSkeleton()) s->SetToSetupPose();
    _animationState->ClearTrack(trackIndex);
}

void ActorSpineComp::ForceUpdate() {
    engine::SkeletonAnimation* anim = _skeletonAnimation.Get();
    if (!anim || !anim->GetSkeleton()) return;
    // A step of zero time: changed tracks, facing or materials take effect at once while playback
    // does not move on.
    anim->Advance(0);
    anim->FinishFrame();
}

// Applies pending requests in rounds, because starting an animation can call listeners that
// request another. A "begin" listener that asks for a new track is served in the next round of the
// same step. The round limit stops listeners that keep requesting from holding the frame forever.
void ActorSpineComp::OnUpdate(const std::any&) {
    for (int round = 0; round < kMaxRequestRounds; ++round) {
        // A snapshot of the dirty tracks: callbacks of the update below may add requests.
        _trackScratch.clear();
        for (const auto& [track, info] : _tempAnimInfoList)
            if (info.dirty) _trackScratch.push_back(track);
        if (_trackScratch.empty()) return;
        for (int track : _trackScratch) {
            const auto it = _tempAnimInfoList.find(track);
            if (it == _tempAnimInfoList.end() || !it->second.dirty) continue;
            // Cleared before UpdateAnimation runs, so a request made by a listener sets it again
            // and the next round sees it. Clearing it afterwards would lose that request.
            it->second.dirty = false;
            AnimInfo& cur = _curAnimInfoList[track];
            cur.animName = it->second.animName;
            cur.animLoop = it->second.animLoop;
            cur.animTrackIndex = it->second.animTrackIndex;
            cur.bAdd = it->second.bAdd;
        }
        // The scratch list is no longer in use at this point, so a listener that calls OnUpdate
        // from a script can refill it without disturbing a loop here.
        UpdateAnimation();
    }
}

// Compares each applied request with what its track is playing and starts only what differs. Safe
// to repeat is not assumed for queued requests, so callers should run it when something has
// changed.
void ActorSpineComp::UpdateAnimation() {
    engine::Skeleton* skeleton = GetSkeleton();
    if (!skeleton || !_animationState) return;
    const auto main = _curAnimInfoList.find(0);
    // Track 0 is the gate: without a named animation there, neither the facing nor the other
    // tracks are touched.
    if (main == _curAnimInfoList.end() || main->second.animName.empty()) return;
    // Facings 2 and 3 are mirrored by a negative scale: with _spineScaleX 1, facing 2 gives -1 and
    // facing 4 gives 1. SetSpineScaleX only stores its value, which reaches the skeleton here.
    skeleton->scaleX = (_dir == 2 || _dir == 3) ? -_spineScaleX : _spineScaleX;
    // The keys are copied first because callbacks may add or erase map entries while tracks are
    // being started; each key is then looked up again.
    std::vector<int> tracks;
    for (const auto& [track, info] : _curAnimInfoList) tracks.push_back(track);
    for (int track : tracks) {
        const auto it = _curAnimInfoList.find(track);
        if (it == _curAnimInfoList.end()) continue;
        const AnimInfo info = it->second;  // a callback may change the map
        const engine::TrackEntry* e = _animationState->GetCurrent(track);
        // Asking for what is already current, with the same loop flag, does not restart it. A
        // differing loop flag alone is enough to start the animation again.
        if (e && e->GetAnimationName() == info.animName && e->GetLoop() == info.animLoop) continue;
        // A failure on one track is logged and the remaining tracks still get their turn.
        try {
            if (info.bAdd) _animationState->AddAnimation(track, info.animName, info.animLoop, 0);
            else _animationState->SetAnimation(track, info.animName, info.animLoop);
        } catch (const std::exception& ex) {
            engine::Debug::LogError(std::string("ActorSpineComp.UpdateAnimation>") + ex.what());
        }
    }
    ForceUpdate();
}

std::string ActorSpineComp::RequestName(int track) const {
    const auto it = _curAnimInfoList.find(track);
    return it == _curAnimInfoList.end() ? std::string() : it->second.animName;
}

// Listeners receive a raw pointer that is valid only during the dispatch, so they must copy what
// they want to keep. The record stays out of the pool until dispatch ends, so an event raised from
// inside a listener uses a different one.
void ActorSpineComp::RaiseAnim(const char* type, const std::string& animName, const std::string& eventName) {
    if (!_eventManger) return;  // nobody can listen before the manager exists
    std::unique_ptr<SpineAnimEvent> e = s_eventPool().Get();
    e->actor = this;
    e->animName = animName;
    e->eventName = eventName;
    SpineAnimEvent* raw = e.get();
    try {
        _eventManger->DispatchEvent(std::string_view(type), std::any(raw));
    } catch (...) {
        // The record goes back to the pool on this path too, and the listener's exception carries
        // on to the caller.
        s_eventPool().Release(std::move(e));
        throw;
    }
    s_eventPool().Release(std::move(e));
}

std::string ActorSpineComp::GetAnimName() const { return RequestName(0); }

// Edits the applied request directly and plays it at once, without waiting for OnUpdate. It does
// nothing until track 0 has been applied, and a request still pending for track 0 replaces the
// name at the next step.
void ActorSpineComp::SetAnimName(const std::string& name) {
    const auto it = _curAnimInfoList.find(0);
    if (it == _curAnimInfoList.end() || it->second.animName == name) return;
    it->second.animName = name;
    UpdateAnimation();
}

bool ActorSpineComp::GetAnimLoop() const {
    const auto it = _curAnimInfoList.find(0);
    return it != _curAnimInfoList.end() && it->second.animLoop;
}

void ActorSpineComp::SetAnimLoop(bool loop) {
    const auto it = _curAnimInfoList.find(0);
    if (it == _curAnimInfoList.end() || it->second.animLoop == loop) return;
    it->second.animLoop = loop;
    // The running entry is changed in place, so UpdateAnimation finds both flags equal and does
    // not restart the animation.
    if (_animationState)
        if (engine::TrackEntry* e = _animationState->GetCurrent(0)) e->SetLoop(loop);
}

void ActorSpineComp::SetAnimSpeed(float speed) {
    _curAnimSpeed = speed;
    // Pause wins over speed: setting 2 while paused stores 2 but keeps the time scale at 0, and
    // SetPause(false) then applies the 2.
    if (_animationState) _animationState->SetTimeScale(_bPause ? 0 : _curAnimSpeed);
}

void ActorSpineComp::SetPause(bool pause) {
    if (pause == _bPause) return;
    _bPause = pause;
    if (_animationState) _animationState->SetTimeScale(_bPause ? 0 : _curAnimSpeed);
}

// ---- facing ----

void ActorSpineComp::SetDir(int dir) {
    if (dir == _dir) return;
    _dir = dir;
    // The mirroring is brought up to date before listeners are told. The event holds no facing
    // value; they read it from the actor through GetDir.
    UpdateAnimation();
    RaiseAnim(AnimDirChangeEvent, RequestName(0), "dir");
}

void ActorSpineComp::OnMsg_MoveDirChange() {
    const ActorMoveComp* move = GetGameObject()->GetComponent<ActorMoveComp>();
    if (!move) return;
    const float a = move->GetAngle();
    // Maps the heading to quadrants: 45 gives 4, 90 gives 3, 200 gives 2 and 300 gives 1. Anything
    // below 0 or from 270 up gives 1. Headings from 90 up to 270 are therefore the mirrored ones.
    SetDir(a >= 0 && a < 90 ? 4 : a >= 90 && a < 180 ? 3 : a >= 180 && a < 270 ? 2 : 1);
}

bool ActorSpineComp::ReceiveMessage(std::string_view method, const std::any& argument) {
    if (method == "OnMsg_MoveDirChange") {
        OnMsg_MoveDirChange();
        return true;
    }
    return Behaviour::ReceiveMessage(method, argument);
}

// ---- colour, bounds, touch ----

#define VI_SPINE_COLOR(NAME, FIELD)                                  \
    float ActorSpineComp::Get##NAME() const {                       \
        if (!NeedSkeleton("Get" #NAME)) return 0;                   \
        return GetSkeleton()->color.FIELD;                          \
    }                                                               \
    void ActorSpineComp::Set##NAME(float v) {                       \
        if (NeedSkeleton("Set" #NAME)) GetSkeleton()->color.FIELD = v; \
    }
// Each use expands to a getter and setter for one colour component, with the method's name, such
// as "GetR", built into the warning. NeedSkeleton has to pass before GetSkeleton is dereferenced.
VI_SPINE_COLOR(R, r)
VI_SPINE_COLOR(G, g)
VI_SPINE_COLOR(B, b)
VI_SPINE_COLOR(A, a)
#undef VI_SPINE_COLOR

engine::Bounds ActorSpineComp::GetSpineBounds() const {
    const engine::Skeleton* s = GetSkeleton();
    if (!s) return {};
    const engine::SkeletonBounds b = s->GetBounds();
    // Converts corner and size to centre and size: x -1 with width 4 gives centre 1. The result is
    // in the skeleton's own space, not the world's.
    return engine::Bounds({b.x + b.width / 2, b.y + b.height / 2, 0}, {b.width, b.height, 0});
}

bool ActorSpineComp::Contains(engine::Vector3 worldPos) const {
    const engine::SkeletonAnimation* anim = _skeletonAnimation.Get();
    if (!anim || !anim->GetSkeleton()) return false;
    // The point is brought into the animation object's space, where the bounds are given, so that
    // object's position, rotation and scale are accounted for. Edges count as inside: x -1 with
    // width 4 accepts -1 to 3.
    const engine::Vector3 p = anim->GetTransform()->InverseTransformPoint(worldPos);
    const engine::SkeletonBounds b = anim->GetSkeleton()->GetBounds();
    return p.x >= b.x && p.x <= b.x + b.width && p.y >= b.y && p.y <= b.y + b.height;
}

bool ActorSpineComp::GetTouchTarget(engine::Vector3 worldPos, int mask) {
    return (mask == 3 || mask == -1) && Contains(worldPos);
}

bool ActorSpineComp::GetInCameraView() const {
    const engine::SkeletonAnimation* anim = _skeletonAnimation.Get();
    // Visibility is read from the update mode; LoadSkeletionAnimation picks a mode other than
    // FullUpdate for invisible skeletons.
    return anim && anim->GetSkeleton() && anim->GetUpdateMode() == engine::SkeletonUpdateMode::FullUpdate;
}

void ActorSpineComp::SetSorttingLayerId(int sortingLayerId, int sortingOrder) {
    const engine::SkeletonAnimation* anim = _skeletonAnimation.Get();
    if (!anim || !anim->GetSkeleton() || !anim->GetRenderer()) return;
    anim->GetRenderer()->SetSortingLayerID(sortingLayerId);
    anim->GetRenderer()->SetSortingOrder(sortingOrder);
}

float ActorSpineComp::SetUIScale(bool uiScale) {
    const engine::SkeletonDataAsset* asset = _skeletonDataAsset.Get();
    if (!asset) return 1;
    float s = asset->GetScale();
    // An asset scale of 0.01 yields 100 with uiScale and 0.01 without. The value is returned even
    // when there is no animation object to apply it to.
    if (uiScale) s = 1 / s;
    if (engine::SkeletonAnimation* anim = _skeletonAnimation.Get()) anim->GetTransform()->SetLocalScale({s, s, 1});
    return s;
}

// ---- skins and attachments ----

void ActorSpineComp::SetSkin(const std::string& skinName) {
    if (!NeedSkeleton("SetSkin")) return;
    GetSkeleton()->SetSkin(std::string_view(skinName));
}

// Opens a combination: Start empties the shared skin, AddCombineSkin merges skins into it, and
// FinishCombineSkin puts it on the skeleton. The other two do nothing until this has run with a
// skeleton loaded.
void ActorSpineComp::StartCombineSkin() {
    if (!NeedSkeleton("StartCombineSkin")) return;
    _combineSkinState = true;
    _combineSkin->Clear();
}

void ActorSpineComp::AddCombineSkin(const std::string& skinName) {
    if (!_combineSkinState || !NeedSkeleton("AddCombineSkin")) return;
    const engine::SkeletonData& data = GetSkeleton()->GetData();
    // An unknown name is logged and skipped, so the rest of the combination still goes ahead.
    if (const auto skin = data.FindSkin(skinName)) _combineSkin->AddSkin(*skin);
    else XDebug::LogError("AddCombineSkin Skeleton:{0} Skin:{1}", data.audioPath, skinName);
}

void ActorSpineComp::FinishCombineSkin() {
    if (!_combineSkinState || !NeedSkeleton("FinishCombineSkin")) return;
    engine::Skeleton* s = GetSkeleton();
    s->SetSkin(std::shared_ptr<engine::Skin>());  // taken afresh: the combined skin object is reused between combinations
    s->SetSkin(_combineSkin);
    s->SetSlotsToSetupPose();
}

std::string ActorSpineComp::ChangeModelPart(ActorSpineComp* srcSpine, const std::string& srcSlotName,
                                            const std::string& srcAttachmentName, const std::string& myslotName) {
    if (!NeedSkeleton("ChangeModelPart")) return "";
    if (myslotName.empty() || srcSlotName.empty()) {
        engine::Debug::LogWarning("ActorSpineComp.changeModelPart slotName:" + myslotName + "srcSlotName" + srcSlotName +
                                  "srcAttachmentName" + srcAttachmentName);
        return "";
    }
    // A null source means this actor's own skeleton, which allows copying an attachment between
    // two of its slots.
    const engine::Skeleton* src = srcSpine ? srcSpine->GetSkeleton() : GetSkeleton();
    if (!src) {
        engine::Debug::LogWarning("ActorSpineComp.ChangeModelPart: the source has no skeleton");
        return "";
    }
    return GetSkeleton()->SetAttachment(myslotName.c_str(), src->GetAttachment(srcSlotName, srcAttachmentName));
}

// ---- shaders ----

void ActorSpineComp::DropShaderCopies() {
    // The overrides point at the copies, so the map is emptied before they are destroyed. The
    // copies go even if the animation object is already dead.
    if (engine::SkeletonAnimation* anim = _skeletonAnimation.Get()) anim->CustomMaterialOverride().clear();
    for (auto& m : _shaderCopies) engine::Object::DestroyImmediate(m.get());
    _shaderCopies.clear();
}

// Works on one material copy per atlas, keyed by the atlas's own material, so the shared material
// is never modified and other users of the asset keep their look. A null shader drops the copies.
void ActorSpineComp::ReplaceShader(engine::Shader* shader) {
    if (!NeedSkeleton("ReplaceShader")) return;
    engine::SkeletonAnimation* anim = _skeletonAnimation.Get();
    if (!shader) {
        DropShaderCopies();
        ForceUpdate();
        return;
    }
    auto& overrides = anim->CustomMaterialOverride();
    if (const engine::SkeletonDataAsset* asset = _skeletonDataAsset.Get()) {
        for (const engine::SkeletonAtlas& atlas : asset->GetAtlases()) {
            const engine::Material* source = atlas.material.get();
            if (!source) continue;
            const auto it = overrides.find(source);
            // A copy from an earlier call is reused and only switched to the new shader, so
            // repeated swaps do not pile up materials.
            if (it != overrides.end() && it->second) {
                engine::Material* copy = it->second.Get();
                if (copy->GetShader() == shader) continue;
                copy->SetShader(shader);
                copy->SetInt("_StraightAlphaInput", 1);
                copy->EnableKeyword("_STRAIGHT_ALPHA_INPUT");
                continue;
            }
            auto copy = std::make_unique<engine::Material>(*source);
            copy->SetShader(shader);
            copy->SetInt("_StraightAlphaInput", 1);
            copy->EnableKeyword("_STRAIGHT_ALPHA_INPUT");
            copy->SetInt("_TintBlack", 1);
            copy->EnableKeyword("_TINT_BLACK_ON");
            anim->SetTintBlack(true);
            // The map only refers to the copy; _shaderCopies owns it and must hold it for as long
            // as the override is listed.
            overrides[source] = copy.get();
            _shaderCopies.push_back(std::move(copy));
        }
    }
    ForceUpdate();
}

// ---- bone followers ----

void ActorSpineComp::RebindChildren() {
    engine::Skeleton* s = GetSkeleton();
    for (ActorChildInfo& c : _childList) {
        c.bone = {};
        if (!s) continue;
        engine::Bone* b = s->FindBone(c.boneName);
        c.bone = s->RefOf(b ? b : s->GetRootBone());
    }
}

void ActorSpineComp::AddChild(ActorSpineComp* child, const std::string& pBoneName, bool transformDir) {
    if (!child || !NeedSkeleton("AddChild")) return;
    if (child == this) {
        engine::Debug::LogWarning("ActorSpineComp.AddChild: an actor cannot follow itself");
        return;
    }
    // Walks up from this actor to the top of the hierarchy. If the child is found on the way,
    // parenting it here would close a loop.
    for (const engine::Transform* t = GetTransform(); t; t = t->GetParent())
        if (t == child->GetTransform()) {
            engine::Debug::LogWarning("ActorSpineComp.AddChild: the child holds this actor; following would make a cycle");
            return;
        }
    // A child already listed keeps its first bone; to move it to another, call RemoveChild first.
    for (const ActorChildInfo& c : _childList)
        if (c.child.Get() == child) return;
    ActorChildInfo info;
    info.child = child;
    info.transformDir = transformDir;
    engine::Skeleton* s = GetSkeleton();
    engine::Bone* bone = s->FindBone(pBoneName);
    if (!bone) bone = s->GetRootBone();
    // Stores the name of the bone actually used. If "hand" is missing and the root is taken, later
    // skeletons are searched for the root's name, not for "hand".
    info.boneName = bone ? bone->GetName() : pBoneName;
    info.bone = s->RefOf(bone);
    _childList.push_back(std::move(info));
    child->GetTransform()->SetParent(GetTransform(), false);
}

void ActorSpineComp::RemoveChild(ActorSpineComp* child) {
    // A null argument matches an entry whose child has been destroyed, which is why the null check
    // comes after the erase.
    const auto it = std::find_if(_childList.begin(), _childList.end(),
                                 [child](const ActorChildInfo& c) { return c.child.Get() == child; });
    if (it == _childList.end()) return;
    _childList.erase(it);
    if (!child) return;
    child->GetTransform()->SetParent(nullptr, false);
    // The offset belongs to the attachment and is cleared with it. Rotation and scale taken from
    // the bone remain until ResetBoneFollowerTransform is called.
    child->SetFollowOffsetXY({0, 0});
}

void ActorSpineComp::ResetBoneFollowerTransform() {
    engine::Transform* t = GetTransform();
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    t->SetLocalRotation(engine::Quaternion::Identity());
}

void ActorSpineComp::OnUpdateLocal() {
    engine::SkeletonAnimation* anim = _skeletonAnimation.Get();
    if (!anim) return;
    // A child destroyed while listed leaves the list instead of being stepped.
    std::erase_if(_childList, [](const ActorChildInfo& c) { return !c.child; });
    for (size_t i = 0; i < _childList.size(); ++i) {
        const ActorChildInfo& c = _childList[i];
        // TryGet yields null for a bone that is gone, and the follower's first check then leaves
        // the child where it is.
        c.child->UpdateFollowerAnimation(c.bone.TryGet(), anim->GetTransform());
    }
}

void ActorSpineComp::UpdateFollowerAnimation(engine::Bone* pBone, engine::Transform* pTransform) {
    if (!pBone || !pTransform) return;  // 1
    const engine::Skeleton* parentSkeleton = nullptr;
    if (const auto* parentAnim = pTransform->GetGameObject()->GetComponent<engine::SkeletonAnimation>())
        parentSkeleton = parentAnim->GetSkeleton();
    const float skelX = parentSkeleton ? parentSkeleton->scaleX : 1, skelY = parentSkeleton ? parentSkeleton->scaleY : 1;
    float x = pBone->worldX, y = pBone->worldY;  // 2
    // The offset is multiplied by the skeleton's scale so that it mirrors with the facing: an x
    // offset of 2 with scaleX -1 moves the point by -2.
    if (_followOffsetXY.x != 0 || _followOffsetXY.y != 0) {
        x += _followOffsetXY.x * skelX;
        y += _followOffsetXY.y * skelY;
    }
    const engine::Vector3 p = pTransform->TransformPoint({x, y, 0});  // 3
    engine::Transform* t = GetTransform();
    const engine::Vector3 current = t->GetPosition();
    // Without XY following, the child keeps its own x and y and takes just the depth from the
    // parent's space.
    const engine::Vector3 target = _bFollowXYPostion ? p : engine::Vector3{current.x, current.y, p.z};  // 4
    if (_bFollowRotation) {  // 5
        // Half the bone's angle, as a quaternion about z needs: a bone turned 90 degrees has a 0
        // and c 1, giving a quarter of pi, so z and w are both about 0.707. The 1.5707964 added
        // for a negative scaleX is therefore a full half turn, undoing the reversed x axis.
        float h = std::atan2(pBone->c, pBone->a) / 2;
        if (_bFollowScale && pBone->scaleX < 0) h += 1.5707964f;
        t->SetLocalRotation(engine::Quaternion{0, 0, std::sin(h), std::cos(h)});
    }
    t->SetPosition(target);  // 6
    float sx = 1, sy = 1;  // 7
    if (_bFollowScale) {
        // Only the sign is taken from skeleton and bone: -1 times 0.5 gives -1, and a product of 0
        // counts as 1. Size comes from _contentScale alone.
        sx = skelX * pBone->GetWorldScaleX() < 0 ? -1.0f : 1.0f;
        sy = skelY * pBone->GetWorldScaleY() < 0 ? -1.0f : 1.0f;
    }
    // When the skeleton is mirrored on exactly one axis, flipping both signs amounts to a half
    // turn about z. Signs (-1, 1) become (1, -1), and (1, 1) becomes (-1, -1).
    if (_bFollowRotation && skelX * skelY < 0) {
        sx = -sx;
        sy = -sy;
    }
    t->SetLocalScale({sx * _contentScale.x, sy * _contentScale.y, _contentScale.z});  // 8
}

// The strings are the names scripts use, so their spelling has to stay even if a C++ member is
// renamed.
ENGINE_REGISTER(ActorSpineComp) {
    using C = ActorSpineComp;
    // Registered without a constructor: scripts meet these records only as event payloads, and
    // must copy the fields before the listener returns.
    engine::lua::Class<SpineAnimEvent>("VIror.SpineAnimEvent")
        .Field("animName", &SpineAnimEvent::animName)
        .Field("eventName", &SpineAnimEvent::eventName)
        .Field("actor", &SpineAnimEvent::actor)
        .Method("Clear", &SpineAnimEvent::Clear);
    engine::lua::Class<C::AnimInfo>("VIror.ActorSpineComp.AnimInfo")
        .Constructor<>()
        .Field("animName", &C::AnimInfo::animName)
        .Field("animLoop", &C::AnimInfo::animLoop)
        .Field("animTrackIndex", &C::AnimInfo::animTrackIndex)
        .Field("bAdd", &C::AnimInfo::bAdd)
        .Field("dirty", &C::AnimInfo::dirty);
    using Child = C::ActorChildInfo;
    engine::lua::ValueClass<Child>("VIror.ActorSpineComp.ActorChildInfo")
        .Constructor<>()
        .Property("child", [](const Child& i) { return i.child.Get(); }, [](Child& i, C* c) { i.child = c; })
        .Field("transformDir", &Child::transformDir)
        .Property("bone", [](const Child& i) { return i.bone.TryGet() ? std::optional(i.bone) : std::nullopt; },
                  [](Child& i, std::optional<engine::BoneRef> b) {
                      // Keeps boneName in step with the bone, since RebindChildren searches by
                      // name. Nil or a dead bone empties both, and the next rebind then falls back
                      // to the root unless a bone has an empty name.
                      const engine::Bone* bone = b ? b->TryGet() : nullptr;
                      i.bone = bone ? *b : engine::BoneRef();
                      i.boneName = bone ? bone->GetName() : std::string();
                  });
    engine::lua::Class<C>("VIror.ActorSpineComp").Base<engine::Behaviour>()
        .Constant("AnimEvent", std::string(C::AnimEvent))
        .Constant("AnimDirChangeEvent", std::string(C::AnimDirChangeEvent))
        .Constant("EventBegin", std::string(C::EventBegin))
        .Constant("EventEnd", std::string(C::EventEnd))
        .Constant("EventReturn", std::string(C::EventReturn))
        .Static("LoadSkeletionAnimation", &C::LoadSkeletionAnimation)
        .Method("LoadSkeletonData", &C::LoadSkeletonData)
        .Method("UnloadSkeletonData", &C::UnloadSkeletonData)
        .Method("ChangeAction", &C::ChangeAction)
        .Method("AddAnimation", &C::AddAnimation)
        .Method("ChangeActionWithIndex", &C::ChangeActionWithIndex)
        .Method("ClearTrack", &C::ClearTrack)
        .Method("ForceUpdate", &C::ForceUpdate)
        .Method("OnMsg_MoveDirChange", &C::OnMsg_MoveDirChange)
        .Method("GetTouchTarget", &C::GetTouchTarget)
        .Method("GetTouchTargetSortIndex", &C::GetTouchTargetSortIndex)
        .Method("Contains", &C::Contains)
        .Method("SetSorttingLayerId", &C::SetSorttingLayerId)
        .Method("SetUIScale", &C::SetUIScale)
        .Method("SetSkin", &C::SetSkin)
        .Method("StartCombineSkin", &C::StartCombineSkin)
        .Method("AddCombineSkin", &C::AddCombineSkin)
        .Method("FinishCombineSkin", &C::FinishCombineSkin)
        .Method("ChangeModelPart", &C::ChangeModelPart)
        .Method("OnUpdate", [](C& c) { c.OnUpdate({}); })
        .Method("ReplaceShader", &C::ReplaceShader)
        .Method("AddChild", &C::AddChild)
        .Method("RemoveChild", &C::RemoveChild)
        .Method("ResetBoneFollowerTransform", &C::ResetBoneFollowerTransform)
        // A bone of a destroyed skeleton is refused with an error; nil is no bone (nothing happens).
        .Method("UpdateFollowerAnimation", [](C& c, std::optional<engine::BoneRef> bone, engine::Transform* space) {
            c.UpdateFollowerAnimation(bone ? &bone->Get() : nullptr, space);
        })
        .Property("BFollowRotation", &C::GetBFollowRotation, &C::SetBFollowRotation)
        .Property("BFollowScale", &C::GetBFollowScale, &C::SetBFollowScale)
        .Property("BFollowXYPostion", &C::GetBFollowXYPostion, &C::SetBFollowXYPostion)
        .Property("FollowOffsetXY", &C::GetFollowOffsetXY, &C::SetFollowOffsetXY)
        .Property("Skeleton", [](const C& c) {
            // Hands out shared ownership where GetSkeleton gives a raw pointer, so a skeleton
            // stored by a script stays a live object after UnloadSkeletonData.
            const engine::SkeletonAnimation* a = c.GetSkeletonAnimation();
            return a ? a->GetSkeletonPtr() : std::shared_ptr<engine::Skeleton>();
        })
        .Property("AnimName", &C::GetAnimName, &C::SetAnimName)
        .Property("AnimSpeed", &C::GetAnimSpeed, &C::SetAnimSpeed)
        .Property("Pause", &C::GetPause, &C::SetPause)
        .Property("AnimLoop", &C::GetAnimLoop, &C::SetAnimLoop)
        .Property("Dir", &C::GetDir, &C::SetDir)
        .Property("EventManager", &C::GetEventManager)
        .Property("SpineScaleX", &C::GetSpineScaleX, &C::SetSpineScaleX)
        .Property("SpineScaleY", &C::GetSpineScaleY, &C::SetSpineScaleY)
        .Property("ContentScale", &C::GetContentScale, &C::SetContentScale)
        .Property("InCameraView", &C::GetInCameraView)
        .Property("R", &C::GetR, &C::SetR)
        .Property("G", &C::GetG, &C::SetG)
        .Property("B", &C::GetB, &C::SetB)
        .Property("A", &C::GetA, &C::SetA)
        .Property("SpineBounds", &C::GetSpineBounds, &C::SetSpineBounds);
}

}  // namespace VIror
