#pragma once
// The home city's cell data: the scene block plus four byte layers of the same shape (terrain,
// road, wall, terrain editability), the building and region records of the scene data file and
// the table naming the layer behind each tile tag. The file format (MainSceneDataFile) is in
// docs/formats.md. Layers are shared by reference with the edit code and the finder. Main thread.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "VIror/Scene/AStart/SceneBlock.h"
#include "engine/math/Geometry.h"

namespace VIror {

class BuildingObjectData {
public:
    engine::Vector3Int pos;
    int configId = 0;
    int groupId = 0;
    int dir = 0;
};

class RegionObjectData {
public:
    int configId = 0;
    std::vector<engine::BoundsInt> boundsList;
};

class MainSceneBlock : public SceneBlock {
public:
    static constexpr uint8_t WaterRoadValue = 100;
    // The tag table in insertion order (the map-cell code walks it in this order).
    using TileTagTable = std::vector<std::pair<int, ByteArray>>;

    // The base record, then the rest of the file. Answers whether the file went on past the block
    // record. Damage throws (EndOfStreamError for a file that ends early or a count larger than the
    // bytes left); what was read completely stays, a record cut short is not kept. A load starts
    // from empty record lists and an empty tag table. Two tags of the same value log one error
    // naming both; the first keeps its entry.
    bool LoadBlock(XBinaryReader& reader) override;
    // The base Unload, then drops the terrain, road and wall layers (edit layer, records and the
    // tag table stay).
    void Unload() override;

    const ByteArray& GetTerrainData() const { return _TerrainData; }
    const ByteArray& GetRoadData() const { return _RoadData; }
    const ByteArray& GetWallData() const { return _WallData; }
    const ByteArray& GetEditTerrainData() const { return _EditTerrainData; }
    const std::vector<BuildingObjectData>& GetBuildObjectDataList() const { return _buildObjectDataList; }
    std::shared_ptr<RegionObjectData> GetRegionObjectDataById(int configId) const;
    const std::vector<std::shared_ptr<RegionObjectData>>& GetRegionObjectDataList() const { return _regionObjectDataList; }

    // A null layer argument means this block's own layer of that kind.
    bool IsRiver(engine::Vector3Int pos, const ByteArray& terrainData = nullptr) const;
    bool IsLand(engine::Vector3Int pos, const ByteArray& terrainData = nullptr) const;
    bool IsRoad(engine::Vector3Int pos, const ByteArray& roadData = nullptr) const;
    bool IsLandRoad(engine::Vector3Int pos, const ByteArray& roadData = nullptr) const;
    bool IsWaterRoad(engine::Vector3Int pos, const ByteArray& roadData = nullptr) const;
    bool IsWall(engine::Vector3Int pos, const ByteArray& wallData = nullptr) const;
    bool IsTerrainEditable(engine::Vector3Int pos, const ByteArray& blockData = nullptr) const;
    bool IsBlockWalkable(engine::Vector3Int pos, const ByteArray& blockData = nullptr) const;
    bool IsBlockUnlockRegion(engine::Vector3Int pos, const ByteArray& blockData = nullptr) const;
    bool IsDataBlockBuilding(engine::Vector3Int pos, const ByteArray& blockData = nullptr) const;

    const TileTagTable& GetTileTagData() const { return tileTagData; }
    void SetTileTagData(TileTagTable table) { tileTagData = std::move(table); }
    // The layer of a tag; null when the table has none.
    ByteArray FindTileTagData(int tag) const;

    // The byte of a layer at a block index, 0 for a missing layer or an index past its end.
    static uint8_t ByteAt(const ByteArray& layer, int index) {
        return layer && index >= 0 && static_cast<size_t>(index) < layer->size() ? (*layer)[static_cast<size_t>(index)] : 0;
    }

private:
    std::vector<BuildingObjectData> _buildObjectDataList;
    std::vector<std::shared_ptr<RegionObjectData>> _regionObjectDataList;
    ByteArray _TerrainData;
    ByteArray _RoadData;
    ByteArray _WallData;
    ByteArray _EditTerrainData;
    TileTagTable tileTagData;
};

}  // namespace VIror
