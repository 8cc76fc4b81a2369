#pragma once
// Spreads the map cells' warmth and derives their fog marks and snow classes on the compute layer
// (kernel set "Assets/Art/Shader/MapCellComputer.compute", docs/mapcells.md). It keeps one MCVect
// per map cell in a CPU copy, which the kernels share: the buffer "vectDst" views the copy itself,
// so no upload or read-back is needed. One step runs CSMainH, CSMainV and CSMainFog (when the
// kernel set has CSMainStep and CSMainJoin: their work in one pass over bands of rows, then the
// join of the bands' changes) and lists the fog and snow changes.
// A step allocates nothing. Without a shader (a failed load) the CPU copy and the change lists
// still exist: edits and exports work on the copy and steps do nothing. Main thread only.
#include <memory>
#include <vector>

#include "XGame/Scene_Home/MapCell/MCVect.h"
#include "engine/compute/Fwd.h"

namespace VIror {

class AssetObject;
class MapCell;

class MapCellComputer {
public:
    static constexpr const char* ShaderPath = "Assets/Art/Shader/MapCellComputer.compute";
    static constexpr float Weight0 = 0.9192242f;
    static constexpr float Weight1 = 0.04038789f;
    static constexpr float StartFogLine = 15.0f;

    MapCellComputer();
    ~MapCellComputer();
    MapCellComputer(const MapCellComputer&) = delete;
    MapCellComputer& operator=(const MapCellComputer&) = delete;

    // Loads the shader (one claim held) and creates the buffers. A missing shader logs
    // "Failed to load compute shader at path: <path>" and leaves the computer without kernels.
    void Init();
    // Init with a shader made elsewhere (tests, benchmarks); null behaves as a failed load.
    void Init(engine::ComputeShader* shader);
    // One step; does nothing without a shader.
    void ExecuteVect();
    void UpdateMapCellData(int x, int y, const MapCell& mc);
    // Only the record's factor (its warmth may have moved since the cell last heard of it).
    void UpdateMapCellFactor(int x, int y, float factor);
    // grid: record order (index x + 320 * y). Locked cells keep their degree.
    void ExportMapCellData(const std::vector<std::shared_ptr<MapCell>>& grid) const;
    void ExportMapCellFog(std::vector<int>& changedData) const;
    void ExportMapCellSnow(std::vector<int>& changedData) const;
    void ExportAllMapCellSnow(std::vector<int>& changedData);
    void UpdateMapCellFogRatio(float fogLine);
    float GetFogLine() const { return fogLine; }
    void Clear();

    bool IsDataChange() const { return bChange || bBuffChange; }
    void SetDataChange(bool v) { bChange = bBuffChange = v; }
    bool GetUploadFlag() const { return bChange; }
    bool GetStillChangingFlag() const { return bBuffChange; }
    bool HasShader() const { return shader != nullptr; }
    // True from creation on; nothing depends on it.
    bool IsInit() const { return bInit; }
    // Shared with the scripts, which fill it: entry k is {threshold, snow tile index} of class k.
    using SnowEnumTable = std::shared_ptr<std::vector<std::shared_ptr<std::vector<float>>>>;
    const SnowEnumTable& SnowEnumList() const { return snowEnumList; }
    const float* GetSnowEnum() const { return snowEnum; }
    // The snow tile index drawn for class k (0 for class 0 and for no class); a class outside the
    // list or an entry with fewer than two numbers gives 0 with one logged error.
    int SnowTileIndex(int k) const;

    std::vector<MCVect>& Records() { return vectDst; }
    const std::vector<MCVect>& Records() const { return vectDst; }
    const std::vector<ChangedMCFog>& FogChanges() const { return changedMCFogList; }
    const std::vector<ChangedMCSnow>& SnowChanges() const { return changedMCSnowList; }

private:
    AssetObject* computerObject = nullptr;
    engine::ComputeShader* shader = nullptr;
    std::vector<MCVect> vectDst;
    std::vector<MCVect> vectCache;  // stays empty: the scratch records live in bufferCache
    std::vector<ChangedMCFog> changedMCFogList;
    std::vector<ChangedMCSnow> changedMCSnowList;
    bool bChange = true;
    bool bBuffChange = true;
    bool bInit = true;
    int groupSize = MapCellGrid::Side;
    int groupNumX = MapCellGrid::ThreadsPerGroup, groupNumY = MapCellGrid::ThreadsPerGroup, groupNumZ = 1;
    int groupSizeX = MapCellGrid::Groups, groupSizeY = MapCellGrid::Groups, groupSizeZ = 1;
    int kernelH = -1, kernelV = -1, kernelFog = -1, kernelStep = -1, kernelJoin = -1;
    std::unique_ptr<engine::ComputeBuffer> bufferWeight, bufferSnowEnum, bufferDst, bufferCache;
    // The band step's: the change lists (shared with changedMCFogList and changedMCSnowList), the
    // snow tiles per class, the new warmth of the bands' edge rows, every record's change marks
    // and the bands' counts (shared with bandCounts).
    std::unique_ptr<engine::ComputeBuffer> bufferFogChanges, bufferSnowChanges, bufferSnowTiles, bufferEdgeWarmth,
        bufferChangeMarks, bufferBandCounts;
    std::vector<int32_t> bandCounts;
    float weightList[3] = {Weight0, Weight1, -1.0f};
    float snowEnum[MapCellGrid::SnowThresholds];
    // The tile index of each class the kernel can mark (0 to 8), looked up once a step.
    int snowTiles[MapCellGrid::SnowThresholds] = {};
    SnowEnumTable snowEnumList = std::make_shared<std::vector<std::shared_ptr<std::vector<float>>>>();
    float fogLine = StartFogLine;
    mutable bool snowErrorLogged = false;

    void MakeCpuCopy();
    void FillSnowEnum();
    void BuildChangeLists();
    void ShareRecords();
    void EndChangeLists(size_t fog, size_t snow);
};

}  // namespace VIror
