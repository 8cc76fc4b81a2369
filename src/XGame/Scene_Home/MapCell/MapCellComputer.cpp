/*
 * Steps the warmth, fog and snow state of the 320 by 320 grid on compute kernels and reports what
 * changed. Init makes the records and binds the buffers, the Update methods edit records,
 * ExecuteVect runs one step, and the Export methods read the results. A step uses the step and
 * join kernels when the shader has both, otherwise three kernels and a CPU scan; both ways fill
 * the same change lists. Several buffers wrap the vectors' own memory, so those vectors must not
 * be reallocated while bound.
 */
#include "XGame/Scene_Home/MapCell/MapCellComputer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/AssetObject.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"
#include "engine/compute/ComputeBuffer.h"
#include "engine/compute/ComputeShader.h"

namespace VIror {

using namespace MapCellGrid;

MapCellComputer::MapCellComputer() {
    for (float& t : snowEnum) t = static_cast<float>(NoSnowClass);
}

MapCellComputer::~MapCellComputer() { Clear(); }

void MapCellComputer::Init() {
    AssetObject* handle = AssetManager::Instance()->LoadAsset(ShaderPath, engine::AssetType::Any);
    engine::ComputeShader* loaded = handle ? handle->assetAs<engine::ComputeShader>() : nullptr;
    if (loaded) {
        // The claim is taken only when the asset really is a compute shader, and computerObject
        // remembers it so that Clear can give it back.
        handle->Retain();
        computerObject = handle;
    }
    // Called with null as well, so the records and lists are still created when loading fails.
    Init(loaded);
}

void MapCellComputer::Init(engine::ComputeShader* cs) {
    // The CPU copy and the change lists exist with or without a shader, so edits and exports
    // never meet a missing array.
    MakeCpuCopy();
    changedMCFogList.assign(Count, ChangedMCFog{});
    changedMCSnowList.assign(Count, ChangedMCSnow{});
    shader = cs;
    if (!shader) {
        XDebug::LogError("Failed to load compute shader at path: {0}", ShaderPath);
        return;
    }
    kernelH = shader->FindKernel("CSMainH");
    kernelV = shader->FindKernel("CSMainV");
    kernelFog = shader->FindKernel("CSMainFog");
    // A negative index means the kernel is absent. These three are required, and dropping the
    // shader turns ExecuteVect into a no-op.
    if (kernelH < 0 || kernelV < 0 || kernelFog < 0) {
        XDebug::LogError("Failed to load compute shader at path: {0}", ShaderPath);
        shader = nullptr;
        return;
    }
    kernelStep = shader->FindKernel("CSMainStep");
    kernelJoin = shader->FindKernel("CSMainJoin");
    // The step kernel is useful only together with the join kernel, so a missing join selects the
    // three-kernel path.
    if (kernelJoin < 0) kernelStep = -1;
    bufferCache = std::make_unique<engine::ComputeBuffer>(Count, static_cast<int>(sizeof(MCVect)));
    for (int k : {kernelH, kernelV}) shader->SetBuffer(k, "vectCache", bufferCache.get());
    shader->SetInt("groupSizeX", groupSizeX);
    shader->SetInt("groupSizeY", groupSizeY);
    shader->SetInt("groupSizeZ", groupSizeZ);
    // Slots 0 and 1 are weights; ExecuteVect uses slot 2 as a flag that it resets before a step
    // and reads back after the three-kernel path.
    bufferWeight = std::make_unique<engine::ComputeBuffer>(3, 4);
    for (int k : {kernelH, kernelV, kernelStep})
        if (k >= 0) shader->SetBuffer(k, "weightList", bufferWeight.get());
    shader->SetInt("wLen", 2);
    bufferSnowEnum = std::make_unique<engine::ComputeBuffer>(SnowThresholds, 4);
    shader->SetBuffer(kernelFog, "snowEnum", bufferSnowEnum.get());
    shader->SetInt("sLen", SnowThresholds - 1);
    shader->SetFloat("fogLine", fogLine);
    if (kernelStep >= 0) {
        const int bands = Side / MapCellKernels::StepRows;
        shader->SetBuffer(kernelStep, "snowEnum", bufferSnowEnum.get());
        bufferSnowTiles = std::make_unique<engine::ComputeBuffer>(SnowThresholds, 4);
        shader->SetBuffer(kernelJoin, "snowTiles", bufferSnowTiles.get());
        bufferEdgeWarmth = std::make_unique<engine::ComputeBuffer>(2 * Side * bands, 4);
        bufferChangeMarks = std::make_unique<engine::ComputeBuffer>(Count, 2);
        // Three counters per band of rows. The vector is sized before the buffer is made because
        // the buffer wraps its storage, which is how ExecuteVect reads the counts without GetData.
        bandCounts.assign(3 * static_cast<size_t>(bands), 0);
        bufferBandCounts = std::make_unique<engine::ComputeBuffer>(bandCounts.data(), 3 * bands, 4);
        for (int k : {kernelStep, kernelJoin}) {
            shader->SetBuffer(k, "edgeWarmth", bufferEdgeWarmth.get());
            shader->SetBuffer(k, "changeMarks", bufferChangeMarks.get());
            shader->SetBuffer(k, "bandCounts", bufferBandCounts.get());
        }
        // The kernels write straight into the change lists. Both were sized to Count above and
        // must keep that size and storage.
        bufferFogChanges = std::make_unique<engine::ComputeBuffer>(changedMCFogList.data(), Count,
                                                                   static_cast<int>(sizeof(ChangedMCFog)));
        bufferSnowChanges = std::make_unique<engine::ComputeBuffer>(changedMCSnowList.data(), Count,
                                                                    static_cast<int>(sizeof(ChangedMCSnow)));
        shader->SetBuffer(kernelJoin, "fogChanges", bufferFogChanges.get());
        shader->SetBuffer(kernelJoin, "snowChanges", bufferSnowChanges.get());
    }
    // Runs last because it binds the records to whichever kernels were found above.
    ShareRecords();
}

void MapCellComputer::ShareRecords() {
    // The records may have been replaced through Records(); the buffer follows them.
    if (vectDst.size() != static_cast<size_t>(Count)) vectDst.resize(static_cast<size_t>(Count), MCVect{0, 0, 1, 1, 0});
    // Compared after the resize, which may itself move the storage. An unchanged address means the
    // bindings still hold.
    if (bufferDst && bufferDst->Data() == reinterpret_cast<std::byte*>(vectDst.data())) return;
    bufferDst = std::make_unique<engine::ComputeBuffer>(vectDst.data(), Count, static_cast<int>(sizeof(MCVect)));
    // Each kernel present has to be bound again, or it would go on using the buffer just replaced.
    for (int k : {kernelH, kernelV, kernelFog, kernelStep, kernelJoin})
        if (k >= 0) shader->SetBuffer(k, "vectDst", bufferDst.get());
}

void MapCellComputer::MakeCpuCopy() {
    // One record per thread of a dispatch: 16 * 16 * 1 threads in each of 20 * 20 * 1 groups.
    const int records = groupNumX * groupNumY * groupNumZ * groupSizeX * groupSizeY * groupSizeZ;
    // The product is 256 * 400 = 102400, equal to Count. Each record starts with bLock 1 until
    // UpdateMapCellData writes its cell.
    vectDst.assign(static_cast<size_t>(records), MCVect{0, 0, 1, 1, 0});
}

void MapCellComputer::ExecuteVect() {
    // Without a shader nothing moves, and the change lists keep their previous content.
    if (!shader) return;
    ShareRecords();
    // Reset before the upload, so that a positive value read back afterwards was set during this
    // step.
    weightList[2] = -1.0f;
    bufferWeight->SetData(weightList, sizeof(weightList));
    // The buffer is the CPU copy itself: the kernels see every edit without an upload.
    bChange = false;
    // Also fills snowTiles, which the join kernel and BuildChangeLists both need, so it must
    // precede either path.
    FillSnowEnum();
    bufferSnowEnum->SetData(snowEnum, sizeof(snowEnum));
    if (kernelStep >= 0) {
        bufferSnowTiles->SetData(snowTiles, sizeof(snowTiles));
        shader->Dispatch(kernelStep, 1, Side / MapCellKernels::StepRows, 1);
        // Only the join kernel has the change lists bound. It shares the marks and counts with the
        // step kernel and therefore runs second.
        shader->Dispatch(kernelJoin, 1, Side / MapCellKernels::StepRows, 1);
        // Per band: fog entries, snow entries, a record still moving.
        size_t fog = 0, snow = 0;
        bool moved = false;
        // For two bands holding {2, 0, 0} and {1, 3, 1} this gives 3 fog entries, 3 snow entries
        // and moved = true.
        for (size_t k = 0; k < bandCounts.size(); k += 3) {
            fog += static_cast<size_t>(bandCounts[k]);
            snow += static_cast<size_t>(bandCounts[k + 1]);
            moved = moved || bandCounts[k + 2] != 0;
        }
        EndChangeLists(fog, snow);
        bBuffChange = moved;
    } else {
        shader->Dispatch(kernelH, groupSizeX, groupSizeY, groupSizeZ);
        shader->Dispatch(kernelV, groupSizeX, groupSizeY, groupSizeZ);
        shader->Dispatch(kernelFog, groupSizeX, groupSizeY, groupSizeZ);
        // Scans the records after the fog kernel has run. The weights need GetData below because
        // their buffer was made without wrapping weightList.
        BuildChangeLists();
        bufferWeight->GetData(weightList, sizeof(weightList));
        bBuffChange = weightList[2] > 0;
    }
}

// Marks the end of each list with index -1, where the exports stop. If the last step left 5
// entries and this one 2, slot 2 gets the mark and the stale rest is not read. A full list needs
// no mark.
void MapCellComputer::EndChangeLists(size_t fog, size_t snow) {
    if (fog < changedMCFogList.size()) changedMCFogList[fog].index = -1;
    if (snow < changedMCSnowList.size()) changedMCSnowList[snow].index = -1;
}

void MapCellComputer::FillSnowEnum() {
    const auto& list = *snowEnumList;
    const size_t n = list.size();
    for (size_t i = 0; i < static_cast<size_t>(SnowThresholds); ++i) {
        // Handled first because n - 1 would wrap around for an empty list.
        if (n == 0) {
            snowEnum[i] = static_cast<float>(NoSnowClass);
            continue;
        }
        // A short list repeats its last entry: with 3 entries, slots 3 to 8 all take the threshold
        // of entry 2. Entries past the ninth are not used as thresholds.
        const auto& entry = list[std::min(i, n - 1)];
        if (entry && entry->size() >= 2) {
            snowEnum[i] = (*entry)[0];
        } else {
            // An entry that cannot name a tile draws nothing: its class is never reached.
            snowEnum[i] = static_cast<float>(NoSnowClass);
            if (!snowErrorLogged) {
                snowErrorLogged = true;
                XDebug::LogError("MapCellComputer: snow class {0} needs a threshold and a tile index", std::min(i, n - 1));
            }
        }
    }
    // The kernel marks only classes below 9 (or no class): their tiles, once per step. A class
    // the list does not reach is never marked, so asking for it here logs nothing.
    for (size_t k = 0; k < static_cast<size_t>(SnowThresholds); ++k)
        snowTiles[k] = k < n ? SnowTileIndex(static_cast<int>(k)) : 0;
}

int MapCellComputer::SnowTileIndex(int k) const {
    // Class 0 and the no-class value both mean tile 0, whatever the list holds, and are not
    // errors.
    if (k == 0 || k == NoSnowClass) return 0;
    const auto& list = *snowEnumList;
    if (k < 0 || static_cast<size_t>(k) >= list.size() || !list[static_cast<size_t>(k)] ||
        list[static_cast<size_t>(k)]->size() < 2) {
        if (!snowErrorLogged) {
            snowErrorLogged = true;
            XDebug::LogError("MapCellComputer: snow class {0} has no tile index", k);
        }
        return 0;
    }
    // Rounds down, so 12.9 becomes 12 and -1.5 becomes -2. NaN and values outside the int range
    // are dealt with before the cast, which would be undefined for them.
    const double v = std::floor(static_cast<double>((*list[static_cast<size_t>(k)])[1]));
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

void MapCellComputer::BuildChangeLists() {
    size_t fog = 0, snow = 0;
    for (int i = 0; i < Count; ++i) {
        const MCVect& r = vectDst[static_cast<size_t>(i)];
        // Only 2 and -2 mark a change in this step; -2 is reported as 1 for fogged and 2 as 0 for
        // clear. A record adds at most one entry to each list, so neither can overflow.
        if (r.bFog == 2 || r.bFog == -2) changedMCFogList[fog++] = {i, r.bFog < 0 ? 1 : 0};
        if (r.sEnum < 0) {
            // The sign only marks the change: -3 means class 3. INT32_MIN has no positive
            // counterpart, so it is mapped to the largest int instead.
            const int cls = r.sEnum == INT32_MIN ? INT32_MAX : -r.sEnum;
            // Classes 0 to 8 come from the prepared table. Larger ones, such as NoSnowClass, must
            // not index it and go through SnowTileIndex.
            changedMCSnowList[snow++] = {i, cls < SnowThresholds ? snowTiles[cls] : SnowTileIndex(cls)};
        }
    }
    EndChangeLists(fog, snow);
}

void MapCellComputer::UpdateMapCellData(int x, int y, const MapCell& mc) {
    // Coordinates off the grid are ignored, as is any call before Init or after Clear, when there
    // are no records.
    if (x < 0 || y < 0 || x >= Side || y >= Side || vectDst.empty()) return;
    MCVect& r = vectDst[static_cast<size_t>(x + groupSize * y)];
    // Replaces the computed warmth with the cell's own, so a cell not exported since the last step
    // brings its older value back. The fog and snow state is kept.
    r.elem = mc.degree;
    r.factor = mc.factor;
    r.bLock = mc.bLockDegree ? 1 : 0;
}

void MapCellComputer::UpdateMapCellFactor(int x, int y, float factor) {
    if (x < 0 || y < 0 || x >= Side || y >= Side || vectDst.empty()) return;
    // Touches the factor only, leaving the warmth from the last step in place.
    vectDst[static_cast<size_t>(x + Side * y)].factor = factor;
}

void MapCellComputer::ExportMapCellData(const std::vector<std::shared_ptr<MapCell>>& grid) const {
    const size_t n = std::min(grid.size(), vectDst.size());
    for (size_t i = 0; i < n; ++i) {
        MapCell* c = grid[i].get();
        // Grid order must match record order, x + 320 * y. Locked cells keep their own warmth, and
        // the direct write does not notify MapCellEdits.
        if (c && !c->bLockDegree) c->degree = vectDst[i].elem;
    }
}

void MapCellComputer::ExportMapCellFog(std::vector<int>& changedData) const {
    for (const ChangedMCFog& e : changedMCFogList) {
        if (e.index < 0) break;
        // Appends four ints per change without clearing the vector: index 645 gives x = 5 and y =
        // 2. Exporting twice between steps appends the same entries twice.
        changedData.insert(changedData.end(), {e.index, e.bFog, e.index % Side, e.index / Side});
    }
}

void MapCellComputer::ExportMapCellSnow(std::vector<int>& changedData) const {
    for (const ChangedMCSnow& e : changedMCSnowList) {
        if (e.index < 0) break;
        changedData.insert(changedData.end(), {e.index, e.snowTileIndex, e.index % Side, e.index / Side});
    }
}

void MapCellComputer::ExportAllMapCellSnow(std::vector<int>& changedData) {
    // This is a full step: warmth advances and the change lists are replaced, so export any
    // pending changes first.
    ExecuteVect();
    if (vectDst.empty()) return;
    changedData.reserve(changedData.size() + 4 * static_cast<size_t>(Count));
    for (int j = 0; j < Count; ++j) {
        const int32_t s = vectDst[static_cast<size_t>(j)].sEnum;
        // The absolute value drops the change mark, since all records are reported here. INT32_MIN
        // is caught first because std::abs cannot represent its result.
        const int cls = s == INT32_MIN ? INT32_MAX : std::abs(s);
        changedData.insert(changedData.end(), {j, SnowTileIndex(cls), j % Side, j / Side});
    }
}

void MapCellComputer::UpdateMapCellFogRatio(float line) {
    // Stored even without a shader, so that a later Init passes it on.
    fogLine = line;
    if (shader) shader->SetFloat("fogLine", line);
}

void MapCellComputer::Clear() {
    // The buffers go before the records because bufferDst wraps the memory of vectDst.
    for (auto* b : {&bufferWeight, &bufferSnowEnum, &bufferDst, &bufferCache, &bufferFogChanges, &bufferSnowChanges,
                    &bufferSnowTiles, &bufferEdgeWarmth, &bufferChangeMarks, &bufferBandCounts})
        if (*b) {
            (*b)->Release();
            // Emptied pointers let a second call, such as the destructor's after an explicit
            // Clear, pass over them.
            b->reset();
        }
    vectDst.clear();
    vectDst.shrink_to_fit();
    shader = nullptr;
    if (computerObject) {
        computerObject->Release();
        computerObject = nullptr;
    }
}

}  // namespace VIror
