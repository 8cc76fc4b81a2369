/*
 * Start caches the Light2D, and each Update moves the current intensity towards a target and
 * writes it to that light. On arrival the same call draws the next target and speed. The fields
 * carry this state from frame to frame.
 */
#include "VIror/Render/NightLight.h"

#include "engine/lua/Register.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Light2D.h"

namespace VIror {

engine::Light2D* NightLight::GetLight() const { return _light2D.Get(); }

void NightLight::Start() {
    _light2D = GetGameObject()->GetComponent<engine::Light2D>();
    engine::Light2D* light = _light2D.Get();
    if (light && light->GetLightCookieSprite()) {
        GetTransform()->SetLocalPosition({0, 0, 0.01f});
        _curIntensity = _targetIntensity;
    }
}

void NightLight::Update() {
    engine::Light2D* light = _light2D.Get();
    if (!light) return;
    // The step is scaled by the whole distance, so a drift lasts 1 / _speed seconds whatever its
    // length: from 1.0 to 0.6 at speed 0.8 it moves -0.32 per second and arrives after 1.25 s.
    _curIntensity += engine::Time::GetDeltaTime() * _diffIntensity * _speed;
    // Clamping an overshoot onto the target makes the equality test below exact.
    if ((_diffIntensity < 0 && _curIntensity < _targetIntensity) ||
        (_diffIntensity >= 0 && _curIntensity >= _targetIntensity))
        _curIntensity = _targetIntensity;
    if (_curIntensity == _targetIntensity) {
        _targetIntensity = engine::Random::Range(_intensityRange.min, _intensityRange.max);
        _diffIntensity = _targetIntensity - _curIntensity;
        _speed = engine::Random::Range(_speedRange.min, _speedRange.max);
    }
    light->SetIntensity(_curIntensity);
}

ENGINE_REGISTER(NightLight) {
    using N = NightLight;
    engine::lua::Class<N>("VIror.NightLight").Base<engine::Behaviour>()
        .Field("_intensityRange", &N::_intensityRange)
        .Field("_speedRange", &N::_speedRange)
        .Field("_targetIntensity", &N::_targetIntensity)
        .Field("_curIntensity", &N::_curIntensity)
        .Field("_diffIntensity", &N::_diffIntensity)
        .Field("_speed", &N::_speed)
        .DocumentOnly({"_intensityRange", "_speedRange", "_targetIntensity", "_curIntensity", "_diffIntensity", "_speed"});
}

}  // namespace VIror
