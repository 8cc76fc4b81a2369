// Built with -ffp-contract=off (src/CMakeLists.txt): every product and sum is rounded on its own,
// so the results equal the step-by-step form bit for bit on every machine.
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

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

// Branch-free selects: a loop over records around them vectorises.
inline int32_t MaskOf(bool c) { return -static_cast<int32_t>(c); }
inline int32_t Select(int32_t mask, int32_t a, int32_t b) { return (a & mask) | (b & ~mask); }

// Class 0 and no class are the same state.
inline int32_t SnowState(int32_t cls) { return Select(MaskOf(cls == MapCellGrid::NoSnowClass), 0, cls); }

// The fog mark and snow class of a record of warmth e; bFog and sEnum hold the record's marks
// and get the new ones. Thresholds > 0: that many thresholds; 0: sLen + 1 of them.
template <int Thresholds>
inline void FogRule(float e, int32_t& bFog, int32_t& sEnum, float fogLine, const float* thresholds, int sLen) {
    const int32_t wasClear = bFog > 0 ? 1 : 0;
    bFog = Select(MaskOf(e >= fogLine), 2 - wasClear, -1 - wasClear);  // 1 / 2 clear, -1 / -2 fogged
    // The first class whose threshold the warmth reaches (NaN reaches none).
    int32_t cls = MapCellGrid::NoSnowClass;
    const int last = Thresholds > 0 ? Thresholds - 1 : sLen;
    for (int k = last; k >= 0; --k) cls = Select(MaskOf(e >= thresholds[k]), k, cls);
    // |sEnum|, with INT32_MIN taken as INT32_MAX.
    const int32_t sign = sEnum >> 31;
    const auto magnitude = static_cast<int32_t>((static_cast<uint32_t>(sEnum) ^ static_cast<uint32_t>(sign)) -
                                                static_cast<uint32_t>(sign));
    const int32_t old = Select(magnitude >> 31, INT32_MAX, magnitude);
    const int32_t now = SnowState(cls);
    const int32_t mark = Select(MaskOf(now == 0), -MapCellGrid::NoSnowClass, -cls);
    sEnum = Select(MaskOf(now != SnowState(old)), mark, old);
}

inline void FogRecord(MCVect& r, float fogLine, const float* thresholds, int sLen) {
    if (sLen == MapCellGrid::SnowThresholds - 1)
        FogRule<MapCellGrid::SnowThresholds>(r.elem, r.bFog, r.sEnum, fogLine, thresholds, sLen);
    else
        FogRule<0>(r.elem, r.bFog, r.sEnum, fogLine, thresholds, sLen);
}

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
            FogRecord(recs[x + s.width * y], fogLine, thresholds, sLen);
        }
    }
}

// The step, CSMainStep then CSMainJoin, each dispatched as 1 x (height / Rows) groups, a group
// being a band of Rows whole rows. CSMainStep does CSMainH, CSMainV and CSMainFog over its band in
// one pass, in place in vectDst, by the same expressions as the three kernels, so the records end
// equal bit for bit. No band depends on another while it runs:
// - A band reads the rows just above and below it as the step found them. Their owners leave
//   the warmth of those rows as it was and write the new warmth to edgeWarmth (two rows per band:
//   its first, then its last); the factor and the lock, all a neighbour reads, do not change.
// - Each record's marks go to changeMarks, and bandCounts gets three ints per band: its fog and
//   snow changes and whether a record moved by more than ChangeEpsilon.
// CSMainJoin then puts each band's edge warmth in place and lists its changes in fogChanges and
// snowChanges after those of the bands before it, so the lists run in record order.
constexpr int W = MapCellGrid::Side;
constexpr int Rows = MapCellKernels::StepRows;
enum StepSlot { StepDst = 0, StepWeight, StepSnowEnum, StepEdge, StepMarks, StepCounts };
enum JoinSlot { JoinDst = 0, JoinEdge, JoinMarks, JoinCounts, JoinSnowTiles, JoinFog, JoinSnow };

// A record's marks after the step: its bFog, and for a changed snow class the slot of its tile
// in snowTiles (the class below 9, 0 for class 0 and no class), -1 when unchanged.
struct ChangeMark {
    int8_t fog, snow;
};

// The band a group covers, or ok false when the dispatch or the buffers do not fit.
struct Band {
    int first, end, height;
    bool ok;
};
Band BandOf(const engine::KernelArgs& a, int gy, int dst, int edge, int marks, int counts) {
    const long long h = static_cast<long long>(a.groupsY) * a.threadsY;
    bool ok = a.groupsX == 1 && a.threadsX == W && a.threadsY == Rows && a.groupsZ * a.threadsZ == 1 && h <= (1 << 20);
    ok = ok && W * h <= a.Count(dst) && W * h <= a.Count(marks);
    ok = ok && 2LL * W * a.groupsY <= a.Count(edge) && 3LL * a.groupsY <= a.Count(counts);
    return {gy * Rows, gy * Rows + Rows, static_cast<int>(h), ok};
}

// A row's records as the step found them, field by field.
struct RowFields {
    float e[W], f[W];
    int32_t lock[W], bFog[W], sEnum[W];
};

// CSMainH over one row: he the new warmth, hp its share for the rows above and below; in the
// fields read on the way (a neighbour's row: only those CSMainH reads).
template <bool OwnRow>
void SpreadRow(const MCVect* row, float w0, float w1, float* __restrict he, float* __restrict hp,
               RowFields& __restrict in) {
    float f[W];
    float q[W + 2];  // q[x + 1]: record x's share for its neighbours along x; 0 outside the grid
    for (int x = 0; x < W; ++x) {
        in.e[x] = row[x].elem;
        in.f[x] = row[x].factor;
        in.lock[x] = row[x].bLock;
        if constexpr (OwnRow) {
            in.bFog[x] = row[x].bFog;
            in.sEnum[x] = row[x].sEnum;
        }
    }
    q[0] = 0.0f;
    q[W + 1] = 0.0f;
    for (int x = 0; x < W; ++x) {
        f[x] = ClampFactor(in.f[x]);
        q[x + 1] = f[x] * in.e[x];
    }
    for (int x = 0; x < W; ++x) {
        const float spread = w0 * in.e[x] + w1 * (q[x] + q[x + 2]);
        he[x] = in.lock[x] != 1 ? spread : in.e[x];
        hp[x] = f[x] * he[x];
    }
}

void Step(const engine::KernelArgs& a, int, int gy, int) {
    const Band b = BandOf(a, gy, StepDst, StepEdge, StepMarks, StepCounts);
    const int sLen = a.Int(SLen);
    if (!b.ok || a.Count(StepWeight) < 2 || sLen < 0 || sLen >= a.Count(StepSnowEnum)) return;
    MCVect* recs = a.Records<MCVect>(StepDst);
    const float* weights = a.Records<const float>(StepWeight);
    const float w0 = weights[0], w1 = weights[1];
    const float fogLine = a.Float(FogLine);
    float t[MapCellGrid::SnowThresholds];
    const float* thresholds = a.Records<const float>(StepSnowEnum);
    std::copy(thresholds, thresholds + sLen + 1, t);
    const bool above = gy > 0, below = b.end < b.height;

    // Rows y - 1, y and y + 1 of CSMainH's result; a row outside the grid shares 0.
    static constexpr float kNone[W] = {};
    float heRows[2][W], hpRows[3][W];
    RowFields fieldRows[2];
    float *heCur = heRows[0], *heNext = heRows[1];
    RowFields *cur = &fieldRows[0], *next = &fieldRows[1];
    float *hpPrev = hpRows[0], *hpCur = hpRows[1], *hpNext = hpRows[2];
    const float* up = kNone;
    if (above) {
        SpreadRow<false>(recs + W * (b.first - 1), w0, w1, heNext, hpPrev, *next);
        up = hpPrev;
    }
    SpreadRow<true>(recs + W * b.first, w0, w1, heCur, hpCur, *cur);
    float* edge = a.Records<float>(StepEdge) + 2 * W * gy;
    int fog = 0, snow = 0, moved = 0;
    for (int y = b.first; y < b.end; ++y) {
        const float* down = kNone;
        if (y + 1 < b.end) {
            SpreadRow<true>(recs + W * (y + 1), w0, w1, heNext, hpNext, *next);
            down = hpNext;
        } else if (below) {
            SpreadRow<false>(recs + W * (y + 1), w0, w1, heNext, hpNext, *next);
            down = hpNext;
        }
        float* e = cur->e;
        const float* f = cur->f;
        const int32_t* lock = cur->lock;
        int32_t* bFog = cur->bFog;
        int32_t* sEnum = cur->sEnum;
        for (int x = 0; x < W; ++x) {
            const float v = w0 * heCur[x] + w1 * (up[x] + down[x]);
            const int spread = lock[x] != 1;
            moved |= spread & (std::fabs(v - e[x]) > MapCellKernels::ChangeEpsilon);
            e[x] = spread ? v : heCur[x];
        }
        if (sLen == MapCellGrid::SnowThresholds - 1) {
            for (int x = 0; x < W; ++x) FogRule<MapCellGrid::SnowThresholds>(e[x], bFog[x], sEnum[x], fogLine, t, sLen);
        } else {
            for (int x = 0; x < W; ++x) FogRule<0>(e[x], bFog[x], sEnum[x], fogLine, t, sLen);
        }
        MCVect* row = recs + W * y;
        if ((y == b.first && above) || (y + 1 == b.end && below)) {
            float* keep = edge + (y == b.first ? 0 : W);
            for (int x = 0; x < W; ++x) {
                keep[x] = e[x];
                row[x].bFog = bFog[x];
                row[x].sEnum = sEnum[x];
            }
        } else {
            for (int x = 0; x < W; ++x) row[x] = {e[x], f[x], lock[x], bFog[x], sEnum[x]};
        }
        ChangeMark* marks = a.Records<ChangeMark>(StepMarks) + W * y;
        for (int x = 0; x < W; ++x) {
            const int32_t cls = -sEnum[x];  // when marked: a class below 9, or no class
            const int32_t slot = cls > 0 && cls < MapCellGrid::SnowThresholds ? cls : 0;
            marks[x] = {static_cast<int8_t>(bFog[x]), static_cast<int8_t>(sEnum[x] < 0 ? slot : -1)};
            fog += bFog[x] == 2 || bFog[x] == -2;
            snow += sEnum[x] < 0;
        }
        // The rows move up by one.
        float* spent = hpPrev;
        hpPrev = hpCur;
        hpCur = hpNext;
        hpNext = spent;
        up = hpPrev;
        std::swap(heCur, heNext);
        std::swap(cur, next);
    }
    int32_t* counts = a.Records<int32_t>(StepCounts) + 3 * gy;
    counts[0] = fog;
    counts[1] = snow;
    counts[2] = moved;
}

// v clamped to [0, most]: counts not made by CSMainStep give wrong lists, never a write outside them.
int32_t Within(int32_t v, int32_t most) { return v < 0 ? 0 : (v > most ? most : v); }

void Join(const engine::KernelArgs& a, int, int gy, int) {
    const Band b = BandOf(a, gy, JoinDst, JoinEdge, JoinMarks, JoinCounts);
    if (!b.ok || W * b.height > a.Count(JoinFog) || W * b.height > a.Count(JoinSnow) ||
        a.Count(JoinSnowTiles) < MapCellGrid::SnowThresholds)
        return;
    MCVect* recs = a.Records<MCVect>(JoinDst);
    const float* edge = a.Records<const float>(JoinEdge) + 2 * W * gy;
    if (gy > 0)
        for (int x = 0; x < W; ++x) recs[W * b.first + x].elem = edge[x];
    if (b.end < b.height)
        for (int x = 0; x < W; ++x) recs[W * (b.end - 1) + x].elem = edge[W + x];
    // The band's entries follow those of the bands before it: at most W * Rows of each.
    const int32_t* counts = a.Records<const int32_t>(JoinCounts);
    int32_t fogStart = 0, snowStart = 0;
    for (int k = 0; k < gy; ++k) {
        fogStart += Within(counts[3 * k], W * Rows);
        snowStart += Within(counts[3 * k + 1], W * Rows);
    }
    ChangedMCFog* fogOut = a.Records<ChangedMCFog>(JoinFog) + fogStart;
    ChangedMCSnow* snowOut = a.Records<ChangedMCSnow>(JoinSnow) + snowStart;
    const ChangeMark* marks = a.Records<const ChangeMark>(JoinMarks);
    const int32_t* tiles = a.Records<const int32_t>(JoinSnowTiles);
    const int32_t fogCount = Within(counts[3 * gy], W * Rows), snowCount = Within(counts[3 * gy + 1], W * Rows);
    // Entries are written unconditionally and kept by the count (no branch on random marks); a
    // write past the band's own entries, where the next band's first would be, goes to a sink.
    ChangedMCFog fogSink;
    ChangedMCSnow snowSink;
    int fog = 0, snow = 0;
    for (int i = W * b.first; i < W * b.end; ++i) {
        const int32_t f = marks[i].fog, slot = marks[i].snow;
        *(fog < fogCount ? fogOut + fog : &fogSink) = {i, f < 0 ? 1 : 0};
        fog += (f == 2) | (f == -2);
        const int32_t known = MaskOf((slot > 0) & (slot < MapCellGrid::SnowThresholds));
        *(snow < snowCount ? snowOut + snow : &snowSink) = {i, tiles[Select(known, slot, 0)] & known};
        snow += slot >= 0;
    }
}

engine::KernelSetDesc MapCellSet() {
    const int t = MapCellGrid::ThreadsPerGroup;
    const int rec = static_cast<int>(sizeof(MCVect));
    const int fogEntry = static_cast<int>(sizeof(ChangedMCFog)), snowEntry = static_cast<int>(sizeof(ChangedMCSnow));
    const int mark = static_cast<int>(sizeof(ChangeMark));
    engine::KernelSetDesc set;
    set.kernels.push_back({"CSMainH", &Spread<true>, t, t, 1, {{"vectDst", rec}, {"vectCache", rec}, {"weightList", 4}}});
    set.kernels.push_back({"CSMainV", &Spread<false>, t, t, 1, {{"vectDst", rec}, {"vectCache", rec}, {"weightList", 4}}});
    set.kernels.push_back({"CSMainFog", &Fog, t, t, 1, {{"vectDst", rec}, {"snowEnum", 4}}});
    set.kernels.push_back({"CSMainStep", &Step, W, Rows, 1,
                           {{"vectDst", rec}, {"weightList", 4}, {"snowEnum", 4}, {"edgeWarmth", 4}, {"changeMarks", mark},
                            {"bandCounts", 4}}});
    set.kernels.push_back({"CSMainJoin", &Join, W, Rows, 1,
                           {{"vectDst", rec}, {"edgeWarmth", 4}, {"changeMarks", mark}, {"bandCounts", 4}, {"snowTiles", 4},
                            {"fogChanges", fogEntry}, {"snowChanges", snowEntry}}});
    set.ints = {"groupSizeX", "groupSizeY", "groupSizeZ", "wLen", "sLen"};
    set.floats = {"fogLine"};
    return set;
}

const bool g_registered = engine::RegisterKernelSet(MapCellKernels::KernelSetName, MapCellSet());

}  // namespace

}  // namespace VIror
