/*
 * Advances a clock through sine cycles and writes the resulting offsets on top of a pose recorded
 * in OnEnable. Update works from that recorded pose and not from the transform's current one, so
 * offsets never accumulate. StartShake only stores settings; OnEnable or Restart copies them into
 * the current amplitudes and resets the clock. The end of the last cycle, Restart and OnDisable
 * all go through RestorePose.
 */
#include "VIror/Scene/CameraShakeAction.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {
// Compares the squared length, so vectors shorter than 1e-5 count as zero.
bool IsZero(engine::Vector3 v) { return v.SqrMagnitude() < 1e-10f; }
constexpr float Pi = 3.14159265358979f;
}  // namespace

void CameraShakeAction::StartShake(engine::Vector3 posshake, engine::Vector3 angleshake, int fccount, bool fixshake) {
    positionShake = posshake;
    angleShake = angleshake;
    fixShake = fixshake;
    fCycleCount = static_cast<float>(fccount);
    if (fccount > 0) cycleCount = fccount;
}

void CameraShakeAction::Restart() {
    if (!IsEnabled()) {
        SetEnabled(true);
        return;
    }
    // The pose is not recorded again here: the transform may be in mid-swing, and that offset
    // would become the new rest pose.
    currentTime = 0;
    curCycle = 0;
    curPositonShake = positionShake;
    curAngleShake = angleShake;
    RestorePose();
    if (fCycleCount > 0) cycleCount = static_cast<int>(std::nearbyint(fCycleCount));
}

void CameraShakeAction::OnEnable() {
    currentTime = 0;
    curCycle = 0;
    curPositonShake = positionShake;
    curAngleShake = angleShake;
    myTransform = GetTransform();
    startPosition = myTransform->GetLocalPosition();
    startAngles = myTransform->GetLocalEulerAngles();
    m_startRotation = myTransform->GetLocalRotation();
    m_hasPose = true;
}

void CameraShakeAction::OnDisable() { RestorePose(); }

void CameraShakeAction::RestorePose() {
    // Until the first OnEnable there is no recorded pose, and restoring would write default
    // values.
    if (!m_hasPose || !myTransform || myTransform->IsDestroyed()) return;
    myTransform->SetLocalPosition(startPosition);
    myTransform->SetLocalRotation(m_startRotation);
}

// The shake is over: the pose goes back now, and the component goes off when it disables itself.
void CameraShakeAction::EndShake() {
    // Marks the cycles as done, so that later updates stay idle when the component remains
    // enabled.
    curCycle = cycleCount;
    RestorePose();
    if (autoDisable) SetEnabled(false);
}

void CameraShakeAction::Update() {
    if (cycleCount <= 0) {
        SetEnabled(false);
        return;
    }
    // A cycle of no length would never end, and a count lowered below the cycles already done
    // would never be reached: both end the shake.
    if (cycleTime <= 0 || curCycle > cycleCount) {
        EndShake();
        return;
    }
    // Reached on the update after the last cycle ended; the pose was restored by then.
    if (curCycle == cycleCount) {
        if (autoDisable) SetEnabled(false);
        return;
    }
    currentTime += unscaleTime ? engine::Time::GetUnscaledDeltaTime() : engine::Time::GetDeltaTime();
    // A long frame can finish several cycles: 0.4 s with a cycleTime of 0.15 completes two and
    // leaves 0.1 s in the third.
    while (currentTime >= cycleTime) {
        currentTime -= cycleTime;
        ++curCycle;
        if (curCycle >= cycleCount) {
            RestorePose();
            return;
        }
        if (!fixShake) {
            // Scales the full amplitude, not the current one, which keeps the decay linear: after
            // 3 of 12 cycles the factor is 9 / 12 = 0.75.
            const float f = static_cast<float>(cycleCount - curCycle) / static_cast<float>(cycleCount);
            if (!IsZero(positionShake)) curPositonShake = positionShake * f;
            if (!IsZero(angleShake)) curAngleShake = angleShake * f;
        }
    }
    // The sine is 0 at both ends of a cycle in either mode, so the amplitude can change between
    // cycles without a jump.
    const float s = std::sin(currentTime * (bothDir ? 2.0f * Pi : Pi) / cycleTime);
    // An axis group with zero amplitude is not written during the swing.
    if (!IsZero(positionShake)) myTransform->SetLocalPosition(startPosition + curPositonShake * s);
    if (!IsZero(angleShake)) myTransform->SetLocalEulerAngles(startAngles + curAngleShake * s);
}

ENGINE_REGISTER(CameraShakeAction) {
    using M = CameraShakeAction;
    engine::lua::Class<M>("VIror.CameraShakeAction").Base<engine::Behaviour>()
        .Field("positionShake", &M::positionShake)
        .Field("angleShake", &M::angleShake)
        .Field("cycleTime", &M::cycleTime)
        .Field("cycleCount", &M::cycleCount)
        .Field("fixShake", &M::fixShake)
        .Field("unscaleTime", &M::unscaleTime)
        .Field("bothDir", &M::bothDir)
        .Field("fCycleCount", &M::fCycleCount)
        .Field("autoDisable", &M::autoDisable)
        .Method("StartShake", &M::StartShake)
        .Method("Restart", &M::Restart);
}

}  // namespace VIror
