#pragma once
// A map cell's safety: full (baseVal) at the reference warmth, falling off linearly by
// degreeRatio per degree of distance from it, clamped to 0..100. The coefficients are shared by
// every record. Main thread only.
namespace VIror {

class MCSafety {
public:
    float curValue = 0;
    bool bChange = true;
    float curDegree = 0;

    static inline float baseVal = 100;
    static inline float degreeRatio = 3.75f;
    static inline float degreeReference = 4;

    float GetCurrentValue(float degree);
};

}  // namespace VIror
