// Built with -ffp-contract=off (src/CMakeLists.txt): every product and sum is rounded on its own,
// so the results equal the step-by-step form bit for bit on every machine.
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"

#include <atomic>
#include <cmath>

#include "XGame/Scene_Home/MapCell/MCVect.h"
#include "engine/compute/ComputeShader.h"

namespace VIror {

namespace {

enum BufferSlot { Dst = 0, Cache = 1, Weight = 2 };
enum FogSlot { FogDst = 0, SnowEnum = 1 };
enum IntSlot { GroupSizeX = 0, GroupSizeY, GroupSizeZ, WLen, SLen };
enum FloatSlot { FogLine = 0 };

// Factors outside [0, 1] (and NaN) cannot make warmth run away.
inline float ClampFactor(float f) { return f > 0.0f ? (f < 1.0f ? f : 1.0f) : 0.0f; }

// The grid the dispatch covers, and whether the buffers hold it: a kernel never reads past them.
struct Shape {
    int width, height;
    bool ok;
};
Shape ShapeOf(const engine::KernelArgs& a, std::initializer_list<int> slots) {
    const long long w = static_cast<long long>(a.groupsX) * a.threadsX;
    const long long h = static_cast<long long>(a.groupsY) * a.threadsY;
    bool ok = a.groupsZ * a.threadsZ == 1 && w * h <= (1LL << 30);
    for (int s : slots) ok = ok && w * h <= a.Count(s);
    return {static_cast<int>(w), static_cast<int>(h), ok};
}

// One spreading pass over the records of a group: along x (step 1) or y (step width).
template <bool AlongX>
void Spread(const engine::KernelArgs& a, int gx, int gy, int) {
    const int srcSlot = AlongX ? Dst : Cache;
    const int dstSlot = AlongX ? Cache : Dst;
    const Shape s = ShapeOf(a, {Dst, Cache});
    const int wLen = a.Int(WLen);
    if (!s.ok || wLen < 2 || wLen >= a.Count(Weight)) return;
    const MCVect* src = a.Records<const MCVect>(srcSlot);
    MCVect* dst = a.Records<MCVect>(dstSlot);
    float* weights = a.Records<float>(Weight);
    const float w0 = weights[0], w1 = weights[1];
    const int limit = AlongX ? s.width : s.height;
    const int step = AlongX ? 1 : s.width;
    bool changed = false;
    for (int ty = 0; ty < a.threadsY; ++ty) {
        const int y = gy * a.threadsY + ty;
        for (int tx = 0; tx < a.threadsX; ++tx) {
            const int x = gx * a.threadsX + tx;
            const int i = x + s.width * y;
            const int along = AlongX ? x : y;
            MCVect r = src[i];
            if (r.bLock != 1) {
                const float left = along > 0 ? ClampFactor(src[i - step].factor) * src[i - step].elem : 0.0f;
                const float right = along < limit - 1 ? ClampFactor(src[i + step].factor) * src[i + step].elem : 0.0f;
                const float e = w0 * r.elem + w1 * (left + right);
                // The y pass still finds the record as the step began in dst: the movement of the
                // whole step. (A pass alone never comes to rest near a heat point: the two passes'
                // common rest state moves the record one way in x and back in y.)
                if constexpr (!AlongX) changed = changed || std::fabs(e - dst[i].elem) > MapCellKernels::ChangeEpsilon;
                r.elem = e;
            }
            dst[i] = r;
        }
    }
    // Every group that sees a change writes the same value, so the order of the writes is moot.
    if (changed) std::atomic_ref<float>(weights[wLen]).store(1.0f, std::memory_order_relaxed);
}

inline int32_t SnowState(int32_t cls) { return cls == 0 || cls == MapCellGrid::NoSnowClass ? 0 : cls; }

void Fog(const engine::KernelArgs& a, int gx, int gy, int) {
    const Shape s = ShapeOf(a, {FogDst});
    const int sLen = a.Int(SLen);
    if (!s.ok || sLen < 0 || sLen >= a.Count(SnowEnum)) return;
    MCVect* recs = a.Records<MCVect>(FogDst);
    const float* thresholds = a.Records<const float>(SnowEnum);
    const float fogLine = a.Float(FogLine);
    for (int ty = 0; ty < a.threadsY; ++ty) {
        const int y = gy * a.threadsY + ty;
        for (int tx = 0; tx < a.threadsX; ++tx) {
            const int x = gx * a.threadsX + tx;
            MCVect& r = recs[x + s.width * y];
            const bool clear = r.elem >= fogLine;
            const bool wasClear = r.bFog > 0;
            r.bFog = clear ? (wasClear ? 1 : 2) : (wasClear ? -2 : -1);
            int32_t cls = MapCellGrid::NoSnowClass;
            for (int k = 0; k <= sLen; ++k)
                if (r.elem >= thresholds[k]) {
                    cls = k;
                    break;
                }
            const int32_t old = r.sEnum == INT32_MIN ? INT32_MAX : (r.sEnum < 0 ? -r.sEnum : r.sEnum);
            if (SnowState(cls) != SnowState(old))
                r.sEnum = -(SnowState(cls) == 0 ? MapCellGrid::NoSnowClass : cls);
            else
                r.sEnum = old;
        }
    }
}

engine::KernelSetDesc MapCellSet() {
    const int t = MapCellGrid::ThreadsPerGroup;
    const int rec = static_cast<int>(sizeof(MCVect));
    engine::KernelSetDesc set;
    set.kernels.push_back({"CSMainH", &Spread<true>, t, t, 1, {{"vectDst", rec}, {"vectCache", rec}, {"weightList", 4}}});
    set.kernels.push_back({"CSMainV", &Spread<false>, t, t, 1, {{"vectDst", rec}, {"vectCache", rec}, {"weightList", 4}}});
    set.kernels.push_back({"CSMainFog", &Fog, t, t, 1, {{"vectDst", rec}, {"snowEnum", 4}}});
    set.ints = {"groupSizeX", "groupSizeY", "groupSizeZ", "wLen", "sLen"};
    set.floats = {"fogLine"};
    return set;
}

const bool g_registered = engine::RegisterKernelSet(MapCellKernels::KernelSetName, MapCellSet());

}  // namespace

}  // namespace VIror
