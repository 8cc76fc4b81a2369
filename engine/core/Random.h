#pragma once
#include <cstdint>

namespace engine {

// The engine's shared random stream (main thread). Seedable, so runs can repeat.
class Random {
public:
    static void InitState(uint32_t seed);
    static float Value();                          // [0, 1]
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive);  // min when max <= min
    static uint32_t Next();
};

}  // namespace engine
