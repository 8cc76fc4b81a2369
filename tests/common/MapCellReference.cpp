/*
 * Runs one diffusion step over a 320 x 320 grid of records: a horizontal pass from vectDst into
 * vectCache, a vertical pass back into vectDst, then fog and snow classes in place. Each blur pass
 * reads its neighbours from the buffer it does not write, so a cell can't see a neighbour already
 * updated in that pass. The kernels must run in this order, as each takes up the records the one
 * before it left.
 */
#include "common/MapCellReference.h"

#include <cmath>
#include <cstdint>

namespace testing_support::mapcell_reference {

namespace {
constexpr int W = 320;
// saturate(): clamps to [0, 1], NaN to 0.
float Saturate(float f) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }
// INT32_MIN has no positive counterpart and negating it would overflow, so it maps to INT32_MAX.
int32_t AbsClass(int32_t s) { return s == INT32_MIN ? INT32_MAX : (s < 0 ? -s : s); }
bool NoSnow(int32_t c) { return c == 0 || c == 9999999; }
}  // namespace

void CSMainH(Buffers& b, int x, int y) {
    const int i = x + W * y;
    VIror::MCVect v = b.vectDst[i];
    if (v.bLock != 1) {
        float l = 0.0f;
        float r = 0.0f;
        if (x > 0) l = Saturate(b.vectDst[i - 1].factor) * b.vectDst[i - 1].elem;
        if (x < W - 1) r = Saturate(b.vectDst[i + 1].factor) * b.vectDst[i + 1].elem;
        v.elem = b.weightList[0] * v.elem + b.weightList[1] * (l + r);
    }
    b.vectCache[i] = v;
}

void CSMainV(Buffers& b, int x, int y) {
    const int i = x + W * y;
    VIror::MCVect v = b.vectCache[i];
    if (v.bLock != 1) {
        float d = 0.0f;
        float u = 0.0f;
        if (y > 0) d = Saturate(b.vectCache[i - W].factor) * b.vectCache[i - W].elem;
        if (y < W - 1) u = Saturate(b.vectCache[i + W].factor) * b.vectCache[i + W].elem;
        const float e = b.weightList[0] * v.elem + b.weightList[1] * (d + u);
        // Against the record as the step found it: the movement of the whole step.
        if (std::fabs(e - b.vectDst[i].elem) > 1e-4f) b.weightList[b.wLen] = 1.0f;
        v.elem = e;
    }
    b.vectDst[i] = v;
}

void CSMainFog(Buffers& b, int x, int y) {
    VIror::MCVect& v = b.vectDst[x + W * y];
    // The magnitude 2 marks a crossing: from bFog -1, reaching fogLine gives 2 and staying there
    // gives 1.
    if (v.elem >= b.fogLine)
        v.bFog = v.bFog > 0 ? 1 : 2;
    else
        v.bFog = v.bFog > 0 ? -2 : -1;
    int32_t cls = 9999999;
    // Walking downwards leaves the lowest index whose threshold elem reaches. A changed class is
    // stored negative for one step: old 3 and new 2 store -2, and 2 again then stores 2.
    for (int k = b.sLen; k >= 0; --k)
        if (v.elem >= b.snowEnum[k]) cls = k;
    const int32_t old = AbsClass(v.sEnum);
    if (NoSnow(cls) && NoSnow(old))
        v.sEnum = old;
    else if (cls == old)
        v.sEnum = old;
    else
        v.sEnum = NoSnow(cls) ? -9999999 : -cls;
}

void Step(Buffers& b) {
    if (b.vectCache.size() != b.vectDst.size()) b.vectCache.assign(b.vectDst.size(), {});
    b.weightList[b.wLen] = -1.0f;
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x) CSMainH(b, x, y);
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x) CSMainV(b, x, y);
    for (int y = 0; y < W; ++y)
        for (int x = 0; x < W; ++x) CSMainFog(b, x, y);
}

}  // namespace testing_support::mapcell_reference
