#pragma once
// The home city's 320 x 320 map-cell grid, anchored at the home block's start: grid cell (gx, gy)
// is the home cell (startX + gx, startY + gy), its record index gx + 320 * gy. The manager takes
// the scripts' heat points, transmit factors, fog line and safety coefficients, keeps the cells'
// tags and movable resources in step with the layer edits, and each frame in which anything
// changes runs one compute step, copies warmth back into the cells (at most every 0.5 s, and once
// more when the steps stop) and lists the step's fog and snow changes (FogData, SnowData: four
// ints per change: grid index, fog tile type or snow tile index, absolute cell x, y). A frame
// without changes costs a flag test and allocates nothing. Main thread only.
#include <chrono>
#include <memory>
#include <vector>

#include "XGame/Scene_Home/MapCell/MapCellComputer.h"
#include "engine/base/Object.h"
#include "engine/math/Geometry.h"
#include "engine/render/Fwd.h"

namespace VIror {

class AssetObject;
class MainScene;
class MapCell;
class MapCellLayout;

class MapCellMgr {
public:
    using IntList = std::shared_ptr<std::vector<int>>;
    static constexpr const char* MaterialPath = "Assets/Art/Scenes/Dunmaris/Materials/MapDegreeMat.mat";

    MapCellMgr();
    ~MapCellMgr();
    MapCellMgr(const MapCellMgr&) = delete;
    MapCellMgr& operator=(const MapCellMgr&) = delete;

    // Builds the grid at the block's start (size clamped to 320 x 320), the compute step, the
    // overlay (when the scene has a "Grid" child) and the cells' tags from the block's layers.
    // A null scene builds the grid without overlay or layers.
    void Init(engine::Vector3Int startPos, engine::Vector3Int size, MainScene* mainScene);
    // Drops the compute buffers and shader, the grid and the overlay material's claim.
    void Clear();
    // The frame step.
    void Update();

    // Absolute cell; null outside the block's part of the grid.
    std::shared_ptr<MapCell> GetMapCell(int cellX, int cellY) const;
    MapCell* MapCellAt(int gx, int gy) const;
    // Grid coordinates (i, j); ignored outside the block. A degree or factor that is NaN or
    // infinite is refused with one logged error.
    void SetHeatPointState(int i, int j, bool bTurnOn, float degree);
    void SetTransmitFactor(int i, int j, float factor);
    void SetCellXYHeatPointState(int cellX, int cellY, bool bTurnOn, float degree);
    void SetCellXYTransmitFactor(int cellX, int cellY, float factor);
    // A layer byte of the cell changed to val (the layer already holds it).
    void UpdateMapCellTileRes(int tilemapTag, engine::Vector3Int pos, int val);
    void UpdateMapCellBoundsTileRes(int tilemapTag, engine::BoundsInt bounds, int val);
    void UpdateMapCellSafety(engine::Vector3Int pos, float baseVal, float degreeRatio, float degreeReference);
    void UpdateMapCellFogRatio(engine::Vector3Int pos, float fogLine);
    // One step, then one entry per map cell with its snow tile index; the step's fog changes go
    // to the next FogData.
    void UpdateMapCellSnowTilemap(std::vector<int>& changedData);
    const MapCellComputer::SnowEnumTable& GetSnowEnumList() const;
    // The cells changed: the next frame steps, and cached cell weights are taken again.
    void MarkDataChanged();
    // The cells inside the block, gy outer, gx inner.
    std::vector<std::shared_ptr<MapCell>> GetMapCellArray() const;
    void SetLoaderTexture(engine::Object* la, engine::Texture2D* tex);
    void RenderMapDegree();
    bool GetMapDegreeVisible() const;
    void SetMapDegreeVisible(bool visible);
    float GetBaseDegree() const { return baseDegree; }
    void SetBaseDegree(float v) { baseDegree = v; }
    const IntList& GetFogData() const { return fogData; }
    const IntList& GetSnowData() const { return snowData; }

    int GetStartX() const { return startX; }
    int GetStartY() const { return startY; }
    int GetMaxRow() const { return maxRow; }
    int GetMaxCol() const { return maxCol; }
    bool IsInitialised() const { return !mapCellArray.empty(); }
    // Record order: index gx + 320 * gy.
    const std::vector<std::shared_ptr<MapCell>>& Cells() const { return mapCellArray; }
    MapCellComputer* GetComputer() const { return mMCComputer.get(); }
    MapCellLayout* GetLayout() const;
    // Paints the debug texture now (when one is set); the timing report calls it.
    void PaintDebugTexture();

private:
    std::vector<std::shared_ptr<MapCell>> mapCellArray;
    std::vector<std::shared_ptr<MapCell>> cacheMapCellArray, cacheMapCellArray1;
    IntList fogData = std::make_shared<std::vector<int>>();
    IntList snowData = std::make_shared<std::vector<int>>();
    // Fog changes of a full snow refresh, handed out with the next frame's fog changes.
    std::vector<int> pendingFog;
    int groupSize = MapCellGrid::Side;
    int startX = 0, startY = 0;
    int maxCol = 0, maxRow = 0;
    std::chrono::steady_clock::time_point stopWatch;
    long long tickSum = 0, tickCount = 0;
    engine::Ref<engine::Object> loader;
    engine::Ref<engine::Texture2D> texture;
    float maxDegree = 5;
    float baseDegree = 20;
    float lastCpuTime = 0;
    engine::Ref<MapCellLayout> mcLayout;
    std::unique_ptr<MapCellComputer> mMCComputer;
    AssetObject* matObject = nullptr;
    MainScene* mainScene = nullptr;
    bool textureErrorLogged = false;

    bool Inside(int gx, int gy) const { return gx >= 0 && gy >= 0 && gx < maxRow && gy < maxCol; }
    void ApplyTileRes(int tag, MapCell& cell, int type) const;
    void TakeTagsFromLayers();
    void MakeLayout();
    void AppendChanges(bool fog);
    void Report();
};

}  // namespace VIror
