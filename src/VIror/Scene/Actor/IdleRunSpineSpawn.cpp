/*
 * Fills a disc with copies of random originals while the disc is in the camera's view, and keeps
 * giving them orders. OnUpdate turns visibility into SetSpawnActive, which starts CreateObjects
 * when there are no figures yet and otherwise shows or hides them. The coroutine adds each figure
 * to _spwanSpineList, and OnUpdate draws from that list to queue Idle or Run. OnDisable stops the
 * coroutine and destroys the listed figures.
 */
#include "VIror/Scene/Actor/IdleRunSpineSpawn.h"

#include "engine/lua/Register.h"

#include <cmath>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Scheduler.h"
#include "VIror/Scene/Actor/IdleRunSpine.h"
#include "VIror/Scene/SceneCamera.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/scene/Instantiate.h"

namespace VIror {

bool IdleRunSpineSpawn::CheckVisible() const {
    const TilemapScene* scene = SceneContext::GetCurrentTilemapScene();
    const SceneCamera* camera = scene ? scene->GetSceneCamera() : nullptr;
    if (!camera) return false;  // nothing to be seen by yet
    // The range's centre is in the spawner's own space and is transformed before the camera test;
    // z is then zeroed so the test stays in the plane.
    engine::Vector3 centre = GetTransform()->TransformPoint({_spwanRange.center.x, _spwanRange.center.y, 0});
    centre.z = 0;
    return camera->IntersectCircle(centre, _spwanRange.radius);
}

engine::Vector3 IdleRunSpineSpawn::GetRandomPos(const IdleRunSpine*) const {
    // Uniform over the disc: the square root spreads the radius so the centre is not favoured.
    const float angle = engine::Random::Range(0.0f, 6.2831853f);
    // A random value of 0.25 gives half the radius, and the circle of half the radius holds a
    // quarter of the area.
    const float r = _spwanRange.radius * std::sqrt(engine::Random::Value());
    return {_spwanRange.center.x + r * std::cos(angle), _spwanRange.center.y + r * std::sin(angle), 0};
}

void IdleRunSpineSpawn::OnEnable() {
    if (CheckVisible() && _spwanActive) CreateObjects();
    // Added even when nothing was created, since OnUpdate is what notices the disc coming into
    // view later.
    Scheduler::Instance()->AddUpdate(this, false);
}

void IdleRunSpineSpawn::OnDisable() {
    // Stopped before the list is cleared, or the coroutine could add a figure after the clean-up.
    if (_routine) StopCoroutine(_routine);
    _routine = 0;
    // Left set, this would make the next CreateObjects return at once.
    _creating = false;
    for (const auto& info : _spwanSpineList)
        if (IdleRunSpine* s = info->spine.Get()) engine::Object::Destroy(s->GetGameObject());
    _spwanSpineList.clear();
    Scheduler::Instance()->RemoveUpdate(this);
}

void IdleRunSpineSpawn::CreateObjects() {
    // The list stays empty during the coroutine's first frame, so a quick hide and show can call
    // this again; _creating prevents a second batch.
    if (_creating || _gameObjectList.empty()) return;  // an empty list spawns nothing
    // The + 1 lets the maximum itself be drawn: 2 to 4 can give 2, 3 or 4.
    const int n = engine::Random::Range(_spwanCount.min, _spwanCount.max + 1);
    _creating = true;
    // The counter and the flag live on the heap because they must keep their values between calls
    // of the lambda, which captures by value.
    auto left = std::make_shared<int>(n);
    auto first = std::make_shared<bool>(true);
    // Returning true asks for another call, false ends the routine. For three figures the first
    // call only waits and the next three make one each.
    _routine = StartCoroutine([this, left, first]() {
        if (*first) {  // one frame's pause before each figure
            *first = false;
            return true;
        }
        // Covers a count of zero and an original list emptied while the routine was waiting.
        if (*left <= 0 || _gameObjectList.empty()) {
            _creating = false;
            _routine = 0;
            return false;
        }
        // Counted before the original is checked, so a null or destroyed entry uses up one of the
        // figures and the routine still ends.
        --*left;
        engine::GameObject* original =
            _gameObjectList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_gameObjectList.size())))];
        if (original && !original->IsDestroyed()) {
            engine::GameObject* copy = engine::Instantiate(original);
            // Reads the current state, so a figure made after the spawner was hidden starts out
            // inactive.
            copy->SetActive(_spwanActive);
            copy->GetTransform()->SetLocalPosition(GetRandomPos(nullptr));
            copy->GetTransform()->SetParent(GetTransform(), false);
            if (IdleRunSpine* spine = copy->GetComponent<IdleRunSpine>()) {
                auto info = std::make_shared<SpineInfo>();
                info->spine = spine;
                _spwanSpineList.push_back(std::move(info));
            } else {
                XDebug::LogError("IdleRunSpawn.Start IdleRunSpine == null");
            }
        }
        // Ends in the same call as the last figure, without one more frame of waiting.
        if (*left <= 0) {
            _creating = false;
            _routine = 0;
            return false;
        }
        return true;
    });
}

void IdleRunSpineSpawn::SetSpawnActive(bool active) {
    // OnUpdate calls this every frame, so only a change may go further.
    if (active == _spwanActive) return;
    _spwanActive = active;
    // Creates a batch on activation if no figure is listed; later changes merely toggle the
    // existing ones. _spwanActive is already updated, as the coroutine reads it.
    if (active && _spwanSpineList.empty()) CreateObjects();
    for (const auto& info : _spwanSpineList)
        if (IdleRunSpine* s = info->spine.Get()) s->GetGameObject()->SetActive(active);
}

void IdleRunSpineSpawn::OnUpdate(const std::any&) {
    if (!CheckVisible()) {
        // Returning here also keeps the action timers still while the disc is out of view.
        SetSpawnActive(false);
        return;
    }
    SetSpawnActive(_spawnAvailable);
    // Figures destroyed by others are dropped, not stepped.
    std::erase_if(_spwanSpineList, [](const std::shared_ptr<SpineInfo>& i) { return !i->spine; });
    const float dt = engine::Time::GetDeltaTime();
    for (const auto& info : _spwanSpineList) {
        IdleRunSpine* s = info->spine.Get();
        // With 2.0 drawn and frames of 0.5, the timer reads 1.5, 1.0, 0.5, 0 and -0.5, so the next
        // order comes on the sixth frame: 0 itself is not yet below zero.
        if (info->time < 0) {
            info->time = engine::Random::Range(_actionTime.min, _actionTime.max);
            // The order is only queued; the figure takes it when its current animation completes a
            // pass. A run weight of 0.5 makes about half of the orders runs.
            if (engine::Random::Value() < s->GetRunWeight()) s->Run(GetRandomPos(s));
            else s->Idle();
        }
        info->time -= dt;
    }
}

ENGINE_REGISTER(IdleRunSpineSpawn) {
    using S = IdleRunSpineSpawn;
    engine::lua::Class<S::SpineInfo>("VIror.IdleRunSpineSpawn.SpineInfo")
        .Property("spine", [](const S::SpineInfo& i) { return i.spine.Get(); })
        .Field("time", &S::SpineInfo::time);
    engine::lua::Class<S>("VIror.IdleRunSpineSpawn").Base<engine::Behaviour>()
        .Property("SpwanAvailable", &S::GetSpwanAvailable, &S::SetSpwanAvailable)
        .Method("OnUpdate", [](S& s) { s.OnUpdate({}); })
        .Field("_gameObjectList", &S::_gameObjectList)
        .Field("_spwanRange", &S::_spwanRange)
        .Field("_spwanCount", &S::_spwanCount)
        .Field("_actionTime", &S::_actionTime)
        .DocumentOnly({"_gameObjectList", "_spwanRange", "_spwanCount", "_actionTime"});
}

}  // namespace VIror
