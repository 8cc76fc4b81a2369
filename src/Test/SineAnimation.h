#pragma once
// Moves its object along an axis each frame: local position = axis * amplitude *
// sin((time since start + phase shift) / period). With the defaults the object bobs along y between
// -1 and 1 with a period of 2 s. A period of 0 (or one that is not a finite number) keeps the object
// at the rest point of the motion, the zero offset, instead of dividing by zero.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

class SineAnimation : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "SineAnimation"; }
    void Update() override;

    engine::Vector3 GetAxis() const { return m_Axis; }
    void SetAxis(engine::Vector3 v) { m_Axis = v; }
    float GetPeriod() const { return m_Period; }
    void SetPeriod(float v) { m_Period = v; }
    float GetAmplitude() const { return m_Amplitude; }
    void SetAmplitude(float v) { m_Amplitude = v; }
    float GetPhaseShift() const { return m_PhaseShift; }
    // Clamped to 0..1 (also when a document sets it).
    void SetPhaseShift(float v);
    // The offset at a time since start.
    engine::Vector3 OffsetAt(float time) const;

private:
    engine::Vector3 m_Axis{0, 1, 0};
    float m_Period = 0.31830987f;  // 1 / pi
    float m_Amplitude = 1;
    float m_PhaseShift = 0;
};
