#pragma once
// Makes the 2D light on its own object breathe: its intensity drifts in a straight line to a random
// target from _intensityRange, at a random speed from _speedRange (drifts per second), then to the
// next, without end. A light with a cookie sprite is moved to (0, 0, 0.01) locally at the start.
// Without a light it does nothing. Main thread.
#include "VIror/Base/Range.h"
#include "engine/core/Behaviour.h"

namespace engine {
class Light2D;
}

namespace VIror {

class NightLight : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "NightLight"; }

    Range _intensityRange{0.45f, 1.0f};
    Range _speedRange{0.7f, 1.5f};
    float _targetIntensity = 1;
    float _curIntensity = 1;
    float _diffIntensity = 0;
    float _speed = 1;

    engine::Light2D* GetLight() const;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Light2D> _light2D;
};

}  // namespace VIror
