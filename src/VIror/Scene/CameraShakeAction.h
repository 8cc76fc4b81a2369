#pragma once
// Shakes the transform of its object: the local position and local Euler angles swing with a sine
// around the pose they had when the shake began, for cycleCount cycles of cycleTime seconds, the
// amplitude shrinking linearly from cycle to cycle unless fixShake; the pose is put back at the
// end. Enabling the component begins a shake; disabling it puts the pose back. Main thread only.
#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"
#include "engine/math/Geometry.h"

namespace VIror {

class CameraShakeAction : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "CameraShakeAction"; }

    engine::Vector3 positionShake;  // amplitude of the position swing per axis
    engine::Vector3 angleShake;     // amplitude of the Euler-angle swing per axis, degrees
    float cycleTime = 0.15f;        // seconds per cycle
    int cycleCount = 12;
    bool fixShake = false;     // every cycle swings with the full amplitude
    bool unscaleTime = false;  // advance by unscaled frame time
    bool bothDir = true;       // a full sine period per cycle, else half (one side only)
    float fCycleCount = 0;     // the cycle count last asked for
    bool autoDisable = true;   // disable once the cycles are done
    float currentTime = 0;     // time into the current cycle
    int curCycle = 0;          // cycles completed
    engine::Vector3 curPositonShake;
    engine::Vector3 curAngleShake;
    float curFovShake = 0;
    engine::Vector3 startPosition;
    engine::Vector3 startAngles;
    engine::Transform* myTransform = nullptr;

    // Sets the amplitudes and fixShake; fccount > 0 also becomes cycleCount. Starts nothing: the
    // shake runs once the component is enabled.
    void StartShake(engine::Vector3 posshake, engine::Vector3 angleshake, int fccount, bool fixshake);
    // Disabled: enables (which begins a shake). Enabled: back to the first cycle at full amplitude
    // from the recorded start pose, cycleCount := fCycleCount rounded (halves to even) when > 0.
    void Restart();

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Quaternion m_startRotation;  // the recorded angles, exactly
    bool m_hasPose = false;
    void RestorePose();
    void EndShake();
};

}  // namespace VIror
