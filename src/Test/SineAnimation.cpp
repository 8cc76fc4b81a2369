/*
 * Update passes the current time to OffsetAt and writes the result as the local position,
 * replacing the previous one. Nothing accumulates between frames, so a changed setting takes full
 * effect at the next update.
 */
#include "Test/SineAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"

void SineAnimation::SetPhaseShift(float v) { m_PhaseShift = std::clamp(v, 0.0f, 1.0f); }

engine::Vector3 SineAnimation::OffsetAt(float time) const {
    // A negative period passes and mirrors the motion, since sin(-x) = -sin(x).
    if (m_Period == 0 || !std::isfinite(m_Period)) return {0, 0, 0};
    // With the defaults at 0.5 s, 0.5 / 0.3183 is about 1.571, whose sine is about 1: offset (0,
    // 1, 0).
    return m_Axis * (m_Amplitude * std::sin((time + m_PhaseShift) / m_Period));
}

void SineAnimation::Update() { GetTransform()->SetLocalPosition(OffsetAt(engine::Time::GetTime())); }

ENGINE_REGISTER(SineAnimation) {
    using S = SineAnimation;
    engine::lua::Class<S>("SineAnimation")
        .DocumentsOnly()
        .Base<engine::Behaviour>()
        .Property("m_Axis", &S::GetAxis, &S::SetAxis)
        .Property("m_Period", &S::GetPeriod, &S::SetPeriod)
        .Property("m_Amplitude", &S::GetAmplitude, &S::SetAmplitude)
        .Property("m_PhaseShift", &S::GetPhaseShift, &S::SetPhaseShift)
        .DocumentOnly({"m_Axis", "m_Period", "m_Amplitude", "m_PhaseShift"});
}
