/*
 * Keeps one process-wide state of four words, which InitState rebuilds from a seed and Next
 * advances; the float and int helpers draw from Next, so the order of calls decides who gets which
 * number.
 */
#include "engine/core/Random.h"

namespace engine {

namespace {
// xorshift128: small, fast, and the same sequence on every machine for a given seed.
uint32_t g_s[4] = {123456789u, 362436069u, 521288629u, 88675123u};
}

void Random::InitState(uint32_t seed) {
    uint32_t z = seed;
    for (auto& s : g_s) {  // splitmix32 spreads one seed over the four words
        z += 0x9E3779B9u;
        uint32_t t = z;
        t = (t ^ (t >> 16)) * 0x85EBCA6Bu;
        t = (t ^ (t >> 13)) * 0xC2B2AE35u;
        s = t ^ (t >> 16);
    }
    // From an all-zero state Next would return 0 forever.
    if ((g_s[0] | g_s[1] | g_s[2] | g_s[3]) == 0) g_s[0] = 1;
}

uint32_t Random::Next() {
    uint32_t t = g_s[3];
    uint32_t s = g_s[0];
    g_s[3] = g_s[2];
    g_s[2] = g_s[1];
    g_s[1] = s;
    t ^= t << 11;
    t ^= t >> 8;
    g_s[0] = t ^ s ^ (s >> 19);
    return g_s[0];
}

float Random::Value() { return static_cast<float>(Next() & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu); }

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Taken in 64 bits because max - min can exceed an int. Range(-2, 3) has span 5, so a draw of
    // 13 gives -2 + 3 = 1.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(minInclusive + static_cast<int64_t>(Next() % span));
}

}  // namespace engine
