// Built with -ffp-contract=off (src/CMakeLists.txt): every product and sum is rounded on its own,
// so the results equal the step-by-step form bit for bit on every machine.
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"

#include <algorithm>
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

// The fused step, CSMainStep: CSMainH, CSMainV and CSMainFog over a band of whole rows in one
// pass, in place in vectDst, listing the changes as it goes. Every value is computed by the same
// expressions as in the three kernels, so the records end equal bit for bit.
// - A band needs the rows just above and below it as the step found them. The owner of such a
//   row writes it in place only once its reader has read it; otherwise it leaves the row in
//   vectCache, and whichever of the two comes second copies it over (one exchange decides).
// - A band whose predecessors' entries are placed when it starts lists its own entries straight
//   in fogChanges and snowChanges after theirs. Any other band lists them in fogStage and
//   snowStage from its first record's index on, and they move to the lists as soon as the
//   predecessor's are placed: by the band itself when that came first, else by whichever thread
//   placed the predecessor. No band waits for another.
// bandSync holds five ints per band, all 0 before the dispatch but band 0's placing state (2):
// the ends of its fog and snow entries in the lists, its placing state, and the hand-over states
// of its last and first rows.
enum StepSlot {
    StepDst = 0, StepCache, StepWeight, StepSnowEnum, StepSnowTiles, StepFog, StepSnow, StepFogStage, StepSnowStage, StepSync
};
constexpr int W = MapCellGrid::Side;
constexpr int Rows = MapCellKernels::StepRows;
enum SyncSlot { FogEnd = 0, SnowEnd, Placing, LastRow, FirstRow };
enum RowState : int32_t { Unread = 0, Read = 1, Parked = 2 };

// The band a fused group covers, or ok false when the dispatch or the buffers do not fit.
struct Band {
    int first, end, height;
    bool ok;
};
Band BandOf(const engine::KernelArgs& a, int gy) {
    const long long h = static_cast<long long>(a.groupsY) * a.threadsY;
    bool ok = a.groupsX == 1 && a.threadsX == W && a.threadsY == Rows && a.groupsZ * a.threadsZ == 1 && h <= (1 << 20);
    for (int s : {StepDst, StepCache, StepFog, StepSnow, StepFogStage, StepSnowStage}) ok = ok && W * h <= a.Count(s);
    ok = ok && a.Count(StepSync) >= 5LL * a.groupsY;
    return {gy * Rows, gy * Rows + Rows, static_cast<int>(h), ok};
}

// A row's records as the step found them, field by field.
struct RowFields {
    float e[W], f[W];
    int32_t lock[W], bFog[W], sEnum[W];
};

// CSMainH over one row: he the new warmth, hp its share for the rows above and below; in the
// fields read on the way.
void SpreadRow(const MCVect* row, float w0, float w1, float* __restrict he, float* __restrict hp,
               RowFields& __restrict in) {
    float f[W];
    float q[W + 2];  // q[x + 1]: record x's share for its neighbours along x; 0 outside the grid
    for (int x = 0; x < W; ++x) {
        in.e[x] = row[x].elem;
        in.f[x] = row[x].factor;
        in.lock[x] = row[x].bLock;
        in.bFog[x] = row[x].bFog;
        in.sEnum[x] = row[x].sEnum;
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

int32_t Exchange(int32_t& state, int32_t value) {
    return std::atomic_ref<int32_t>(state).exchange(value, std::memory_order_acq_rel);
}

// The reader of a neighbour's row has read it: a row the owner parked meanwhile goes in place.
void RowRead(int32_t& state, MCVect* row, const MCVect* parked) {
    if (Exchange(state, Read) == Parked) std::copy(parked, parked + W, row);
}

// Where the owner writes a row that a neighbour reads: in place once read, else parked.
MCVect* RowTarget(int32_t& state, MCVect* row, MCVect* parked) {
    return std::atomic_ref<int32_t>(state).load(std::memory_order_acquire) == Read ? row : parked;
}
void RowWritten(int32_t& state, MCVect* row, const MCVect* target) {
    if (target != row && Exchange(state, Parked) == Read) std::copy(target, target + W, row);
}

enum PlaceState : int32_t { Working = 0, Staged = 1, PredecessorPlaced = 2 };

// v clamped to [0, most]: a bandSync that was not set up as the step expects (a dispatch made
// by hand) gives wrong lists, never a write outside them.
int32_t Within(int32_t v, int32_t most) { return v < 0 ? 0 : (v > most ? most : v); }

// Where band b's entries start in the lists: after its predecessor's.
int32_t StartOf(const int32_t* sync, int b, int slot) { return b > 0 ? Within(sync[5 * (b - 1) + slot], W * Rows * b) : 0; }

// Moves band b's staged entries to the lists, right after its predecessor's.
void Place(const engine::KernelArgs& a, int b) {
    int32_t* sync = a.Records<int32_t>(StepSync);
    int32_t* band = sync + 5 * b;
    const int32_t fogStart = StartOf(sync, b, FogEnd), snowStart = StartOf(sync, b, SnowEnd);
    // Until placed, a band's ends hold its counts.
    const int32_t fog = Within(band[FogEnd], W * Rows), snow = Within(band[SnowEnd], W * Rows);
    const int base = W * Rows * b;
    const ChangedMCFog* fogStage = a.Records<const ChangedMCFog>(StepFogStage) + base;
    const ChangedMCSnow* snowStage = a.Records<const ChangedMCSnow>(StepSnowStage) + base;
    std::copy(fogStage, fogStage + fog, a.Records<ChangedMCFog>(StepFog) + fogStart);
    std::copy(snowStage, snowStage + snow, a.Records<ChangedMCSnow>(StepSnow) + snowStart);
    band[FogEnd] = fogStart + fog;
    band[SnowEnd] = snowStart + snow;
}

// Band b's ends are final: places every band after it that is staged, up to one still working,
// which places itself when it is done.
void HandOn(const engine::KernelArgs& a, int b) {
    int32_t* sync = a.Records<int32_t>(StepSync);
    while (++b < a.groupsY && Exchange(sync[5 * b + Placing], PredecessorPlaced) == Staged) Place(a, b);
}

void Step(const engine::KernelArgs& a, int, int gy, int) {
    const Band b = BandOf(a, gy);
    const int sLen = a.Int(SLen);
    const int wLen = a.Int(WLen);
    if (!b.ok || wLen < 2 || wLen >= a.Count(StepWeight) || sLen < 0 || sLen >= a.Count(StepSnowEnum) ||
        a.Count(StepSnowTiles) < MapCellGrid::SnowThresholds)
        return;
    MCVect* recs = a.Records<MCVect>(StepDst);
    MCVect* cache = a.Records<MCVect>(StepCache);
    float* weights = a.Records<float>(StepWeight);
    const int32_t* tiles = a.Records<const int32_t>(StepSnowTiles);
    int32_t* sync = a.Records<int32_t>(StepSync);
    int32_t* mine = sync + 5 * gy;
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
        const int y = b.first - 1;
        SpreadRow(recs + W * y, w0, w1, heNext, hpPrev, *next);
        RowRead(sync[5 * (gy - 1) + LastRow], recs + W * y, cache + W * y);
        up = hpPrev;
    }
    SpreadRow(recs + W * b.first, w0, w1, heCur, hpCur, *cur);
    // Entries go straight to the lists when the bands before are placed already, else to the stage.
    const bool direct = std::atomic_ref<int32_t>(mine[Placing]).load(std::memory_order_acquire) == PredecessorPlaced;
    const int32_t fogStart = direct ? StartOf(sync, gy, FogEnd) : 0, snowStart = direct ? StartOf(sync, gy, SnowEnd) : 0;
    ChangedMCFog* fogOut = direct ? a.Records<ChangedMCFog>(StepFog) + fogStart
                                  : a.Records<ChangedMCFog>(StepFogStage) + W * b.first;
    ChangedMCSnow* snowOut = direct ? a.Records<ChangedMCSnow>(StepSnow) + snowStart
                                    : a.Records<ChangedMCSnow>(StepSnowStage) + W * b.first;
    int fog = 0, snow = 0;
    bool changed = false;
    for (int y = b.first; y < b.end; ++y) {
        const float* down = kNone;
        if (y + 1 < b.end) {
            SpreadRow(recs + W * (y + 1), w0, w1, heNext, hpNext, *next);
            down = hpNext;
        } else if (below) {
            SpreadRow(recs + W * (y + 1), w0, w1, heNext, hpNext, *next);
            RowRead(sync[5 * (gy + 1) + FirstRow], recs + W * (y + 1), cache + W * (y + 1));
            down = hpNext;
        }
        MCVect* row = recs + W * y;
        float* e = cur->e;
        const float* f = cur->f;
        const int32_t* lock = cur->lock;
        int32_t* bFog = cur->bFog;
        int32_t* sEnum = cur->sEnum;
        int moved = 0;
        for (int x = 0; x < W; ++x) {
            const float v = w0 * heCur[x] + w1 * (up[x] + down[x]);
            const int spread = lock[x] != 1;
            moved |= spread & (std::fabs(v - e[x]) > MapCellKernels::ChangeEpsilon);
            e[x] = spread ? v : heCur[x];
        }
        changed = changed || moved;
        if (sLen == MapCellGrid::SnowThresholds - 1) {
            for (int x = 0; x < W; ++x) FogRule<MapCellGrid::SnowThresholds>(e[x], bFog[x], sEnum[x], fogLine, t, sLen);
        } else {
            for (int x = 0; x < W; ++x) FogRule<0>(e[x], bFog[x], sEnum[x], fogLine, t, sLen);
        }
        int32_t* state = y == b.first && above ? &mine[FirstRow] : (y + 1 == b.end && below ? &mine[LastRow] : nullptr);
        MCVect* out = state ? RowTarget(*state, row, cache + W * y) : row;
        // Entries are written unconditionally and kept by the count: no branch on random marks.
        for (int x = 0; x < W; ++x) {
            out[x] = {e[x], f[x], lock[x], bFog[x], sEnum[x]};
            const int i = W * y + x;
            fogOut[fog] = {i, bFog[x] < 0 ? 1 : 0};
            fog += bFog[x] == 2 || bFog[x] == -2;
            const int32_t cls = -sEnum[x];  // when marked: a class below 9, or no class
            snowOut[snow] = {i, cls > 0 && cls < MapCellGrid::SnowThresholds ? tiles[cls] : 0};
            snow += sEnum[x] < 0;
        }
        if (state) RowWritten(*state, row, out);
        // The rows move up by one.
        float* spent = hpPrev;
        hpPrev = hpCur;
        hpCur = hpNext;
        hpNext = spent;
        up = hpPrev;
        std::swap(heCur, heNext);
        std::swap(cur, next);
    }
    if (changed) std::atomic_ref<float>(weights[wLen]).store(1.0f, std::memory_order_relaxed);

    mine[FogEnd] = fogStart + fog;
    mine[SnowEnd] = snowStart + snow;
    if (!direct) {
        if (Exchange(mine[Placing], Staged) != PredecessorPlaced) return;
        Place(a, gy);
    }
    HandOn(a, gy);
}

engine::KernelSetDesc MapCellSet() {
    const int t = MapCellGrid::ThreadsPerGroup;
    const int rec = static_cast<int>(sizeof(MCVect));
    engine::KernelSetDesc set;
    set.kernels.push_back({"CSMainH", &Spread<true>, t, t, 1, {{"vectDst", rec}, {"vectCache", rec}, {"weightList", 4}}});
    set.kernels.push_back({"CSMainV", &Spread<false>, t, t, 1, {{"vectDst", rec}, {"vectCache", rec}, {"weightList", 4}}});
    set.kernels.push_back({"CSMainFog", &Fog, t, t, 1, {{"vectDst", rec}, {"snowEnum", 4}}});
    set.kernels.push_back({"CSMainStep", &Step, W, Rows, 1,
                           {{"vectDst", rec}, {"vectCache", rec}, {"weightList", 4}, {"snowEnum", 4}, {"snowTiles", 4},
                            {"fogChanges", static_cast<int>(sizeof(ChangedMCFog))},
                            {"snowChanges", static_cast<int>(sizeof(ChangedMCSnow))},
                            {"fogStage", static_cast<int>(sizeof(ChangedMCFog))},
                            {"snowStage", static_cast<int>(sizeof(ChangedMCSnow))}, {"bandSync", 4}}});
    set.ints = {"groupSizeX", "groupSizeY", "groupSizeZ", "wLen", "sLen"};
    set.floats = {"fogLine"};
    return set;
}

const bool g_registered = engine::RegisterKernelSet(MapCellKernels::KernelSetName, MapCellSet());

}  // namespace

}  // namespace VIror
