/*
 * Reads the home city's layers, buildings and regions from the scene file and answers per-cell
 * questions about them. LoadBlock lets the base class read the block layer first, because its size
 * sets how many bytes each further layer has. The layers are shared byte arrays: the tag table
 * points at the same arrays the members hold, so a byte changed through one is seen through the
 * other. The Is... tests read either a layer given by the caller or the block's own, which lets
 * edit code ask the same questions about a working copy.
 */
#include "XGame/Scene_Home/MainSceneBlock.h"

#include <map>
#include <string>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/MemoryStream.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

// Bytes left in the reader, when its stream can tell.
bool Remaining(XBinaryReader& reader, size_t& left) {
    // Only a memory stream can report its remaining bytes. For another stream left is untouched,
    // and callers must go by the answer before using it.
    auto* memory = dynamic_cast<MemoryStream*>(reader.GetStream().get());
    if (!memory) return false;
    left = memory->Remaining();
    return true;
}

// A count of records; negative or larger than the bytes left is damage.
int32_t ReadCount(XBinaryReader& reader) {
    const int64_t count = reader.ReadInt();
    size_t left = 0;
    // A record takes at least one byte, so a count above the bytes left cannot be true: 1000
    // records with 200 bytes left throws before the loop starts. A smaller false count passes here
    // and fails in a later read. The sign is tested first, which makes the unsigned cast sound.
    if (count < 0 || (Remaining(reader, left) && static_cast<uint64_t>(count) > left)) throw EndOfStreamError();
    return static_cast<int32_t>(count);
}

}  // namespace

bool MainSceneBlock::LoadBlock(XBinaryReader& reader) {
    // Cleared before the base load, so that a throw there does not leave records of an earlier
    // file behind.
    _buildObjectDataList.clear();
    _regionObjectDataList.clear();
    tileTagData.clear();
    SceneBlock::LoadBlock(reader);
    const bool wasLittle = reader.GetLittleEndian();
    // Switched after the base record has been read; everything below is read in this byte order.
    reader.SetLittleEndian(true);
    // Puts the reader's byte order back on each way out, the early return and a thrown read
    // included.
    struct Restore {
        XBinaryReader& r;
        bool little;
        ~Restore() { r.SetLittleEndian(little); }
    } restore{reader, wasLittle};

    size_t left = 0;
    if (Remaining(reader, left)) {
        // A file may end right after the block record. That is no error: the lists and the tag
        // table simply stay empty.
        if (left == 0) return false;
    }
    const bool hasLayers = reader.ReadBool();
    if (hasLayers) {
        // Each layer has one byte per byte of the block layer: a block of 2000 bytes means four
        // reads of 2000, 8000 in all.
        const int32_t n = static_cast<int32_t>(m_data->size());
        // The four layers are one record: kept only when all four arrived.
        auto terrain = std::make_shared<std::vector<uint8_t>>(reader.ReadBytes(n));
        auto road = std::make_shared<std::vector<uint8_t>>(reader.ReadBytes(n));
        auto wall = std::make_shared<std::vector<uint8_t>>(reader.ReadBytes(n));
        auto edit = std::make_shared<std::vector<uint8_t>>(reader.ReadBytes(n));
        _TerrainData = std::move(terrain);
        _RoadData = std::move(road);
        _WallData = std::move(wall);
        _EditTerrainData = std::move(edit);
        // Three terrain tags share one array and differ only in the resources looked up for its
        // bytes. BlockTag exposes the base block layer, while the edit layer has no tag.
        const std::pair<int, ByteArray> entries[] = {
            {MainSceneMgr::TerrainWaterTag, _TerrainData}, {MainSceneMgr::TerrainCanalTag, _TerrainData},
            {MainSceneMgr::TerrainLandTag, _TerrainData},  {MainSceneMgr::RoadTag, _RoadData},
            {MainSceneMgr::WallTag, _WallData},            {MainSceneMgr::BlockTag, m_data},
        };
        const char* names[] = {"TerrainWaterTag", "TerrainCanalTag", "TerrainLandTag", "RoadTag", "WallTag", "BlockTag"};
        for (size_t i = 0; i < std::size(entries); ++i) {
            size_t j = 0;
            while (j < tileTagData.size() && tileTagData[j].first != entries[i].first) ++j;
            if (j < tileTagData.size()) {
                // Finds the name of the entry that holds the value. If entry 4 had the value of
                // entry 1, the log would name entry 1 as the keeper and entry 4 would be dropped.
                size_t first = 0;
                while (entries[first].first != entries[i].first) ++first;
                XDebug::LogError("MainSceneBlock.LoadBlock: tile tags {0} and {1} have the same value {2}; {0} keeps it",
                                 names[first], names[i], entries[i].first);
                continue;
            }
            tileTagData.push_back(entries[i]);
        }
    }
    const int32_t buildings = ReadCount(reader);
    for (int32_t i = 0; i < buildings; ++i) {
        BuildingObjectData b;
        // Read into locals because the order in which function arguments are evaluated is not
        // fixed; reading inside the Vector3Int call could swap x and y.
        const int32_t x = reader.ReadInt(), y = reader.ReadInt();
        b.pos = engine::Vector3Int(x, y, 0);
        b.configId = reader.ReadInt();
        b.groupId = reader.ReadInt();
        b.dir = reader.ReadInt();
        _buildObjectDataList.push_back(b);
    }
    const int32_t regions = ReadCount(reader);
    for (int32_t i = 0; i < regions; ++i) {
        auto region = std::make_shared<RegionObjectData>();
        // The origin is not stored. It only shifts the boxes below, so boundsList holds scene
        // positions and not offsets.
        const int32_t originX = reader.ReadInt(), originY = reader.ReadInt();
        region->configId = reader.ReadInt();
        const int32_t boxes = ReadCount(reader);
        for (int32_t k = 0; k < boxes; ++k) {
            const int32_t x = reader.ReadInt(), y = reader.ReadInt(), w = reader.ReadInt(), h = reader.ReadInt();
            // Positions wrap as 32-bit sums, as every cell of the grid does.
            const auto add = [](int32_t a, int32_t b) {
                // An origin of 10 and an offset of 5 give 15. The sum is made unsigned because
                // signed overflow is undefined: 2147483647 plus 1 becomes -2147483648.
                return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
            };
            // A depth of 1 at z 0 makes the box cover the one layer the cells lie in.
            region->boundsList.emplace_back(engine::Vector3Int(add(originX, x), add(originY, y), 0),
                                            engine::Vector3Int(w, h, 1));
        }
        // Added after its last box, so a region cut short among its boxes is dropped whole while
        // earlier regions stay.
        _regionObjectDataList.push_back(std::move(region));
    }
    return true;
}

// The tag table still shares ownership of the dropped layers, so FindTileTagData goes on finding
// them, while tests without a layer argument now get a null one.
void MainSceneBlock::Unload() {
    SceneBlock::Unload();
    _TerrainData.reset();
    _RoadData.reset();
    _WallData.reset();
}

// With a repeated id the first region in file order is answered. The object is shared, so changes
// to it show in this block.
std::shared_ptr<RegionObjectData> MainSceneBlock::GetRegionObjectDataById(int configId) const {
    for (const auto& r : _regionObjectDataList)
        if (r->configId == configId) return r;
    return nullptr;
}

ByteArray MainSceneBlock::FindTileTagData(int tag) const {
    for (const auto& [key, layer] : tileTagData)
        if (key == tag) return layer;
    return nullptr;
}

namespace {
// Returns a reference to one of its arguments, so the result is good within the calling expression
// and must not be kept.
const ByteArray& Or(const ByteArray& given, const ByteArray& own) { return given ? given : own; }
}  // namespace

bool MainSceneBlock::IsRiver(engine::Vector3Int pos, const ByteArray& d) const {
    return IsData(pos, DataTerrainRiver, Or(d, _TerrainData));
}
// The exact opposite of IsRiver, so a position for which IsData answers false counts as land.
bool MainSceneBlock::IsLand(engine::Vector3Int pos, const ByteArray& d) const {
    return !IsData(pos, DataTerrainRiver, Or(d, _TerrainData));
}
bool MainSceneBlock::IsRoad(engine::Vector3Int pos, const ByteArray& d) const { return !IsData(pos, 0, Or(d, _RoadData)); }
bool MainSceneBlock::IsLandRoad(engine::Vector3Int pos, const ByteArray& d) const {
    uint8_t v = 0;
    // Splits road bytes by value: 0 is no road, 1 to 99 is a land road and 100 upwards is a water
    // road, so 37 is land and 100 is water. A failed read answers false in both tests.
    return GetData(pos, Or(d, _RoadData), v) && v >= 1 && v < WaterRoadValue;
}
bool MainSceneBlock::IsWaterRoad(engine::Vector3Int pos, const ByteArray& d) const {
    uint8_t v = 0;
    return GetData(pos, Or(d, _RoadData), v) && v >= WaterRoadValue;
}
bool MainSceneBlock::IsWall(engine::Vector3Int pos, const ByteArray& d) const { return !IsData(pos, 0, Or(d, _WallData)); }
// Here a 0 byte means yes. The layer to pass is an edit layer, not the block layer that the next
// three tests read.
bool MainSceneBlock::IsTerrainEditable(engine::Vector3Int pos, const ByteArray& d) const {
    return IsData(pos, 0, Or(d, _EditTerrainData));
}
bool MainSceneBlock::IsBlockWalkable(engine::Vector3Int pos, const ByteArray& d) const {
    return IsData(pos, DataBlockWalkableBuilding, Or(d, m_data));
}
bool MainSceneBlock::IsBlockUnlockRegion(engine::Vector3Int pos, const ByteArray& d) const {
    return IsData(pos, DataBlockUnlockRegion, Or(d, m_data));
}
bool MainSceneBlock::IsDataBlockBuilding(engine::Vector3Int pos, const ByteArray& d) const {
    return IsData(pos, DataBlockBuilding, Or(d, m_data));
}

ENGINE_REGISTER(MainSceneBlock) {
    using D = BuildingObjectData;
    engine::lua::Class<D>("VIror.BuildingObjectData")
        .Constructor<>()
        .Field("pos", &D::pos)
        .Field("configId", &D::configId)
        .Field("groupId", &D::groupId)
        .Field("dir", &D::dir);
    using R = RegionObjectData;
    engine::lua::Class<R>("VIror.RegionObjectData")
        .Constructor<>()
        .Field("configId", &R::configId)
        .Field("boundsList", &R::boundsList);
    using B = MainSceneBlock;
    // Lets scripts leave out the layer argument; the empty array then selects the block's own
    // layer through Or.
    const auto none = engine::lua::Defaults(ByteArray());
    engine::lua::Class<B>("VIror.MainSceneBlock")
        .Base<SceneBlock>()
        .Constructor<>()
        .Constant("WaterRoadValue", static_cast<int>(B::WaterRoadValue))
        .Method("GetTerrainData", &B::GetTerrainData)
        .Method("GetRoadData", &B::GetRoadData)
        .Method("GetWallData", &B::GetWallData)
        .Method("GetEditTerrainData", &B::GetEditTerrainData)
        .Method("GetRegionObjectDataById", &B::GetRegionObjectDataById)
        .Method("GetRegionObjectDataList", &B::GetRegionObjectDataList)
        // A table {[tag] = layer}: the layers are the block's own byte lists, the table a copy.
        // A table written back replaces the whole tag table, in the order of its tags.
        .Property(
            "TileTagData",
            [](const B& b) {
                // The map sorts by tag, so reading the table and writing it back changes its order
                // from insertion to ascending tags. For a repeated tag emplace keeps the first
                // entry, as FindTileTagData does.
                std::map<int, ByteArray> out;
                for (const auto& [tag, layer] : b.GetTileTagData()) out.emplace(tag, layer);
                return out;
            },
            [](B& b, const std::map<int, ByteArray>& table) {
                B::TileTagTable t(table.begin(), table.end());
                b.SetTileTagData(std::move(t));
            })
        .Method("IsRiver", &B::IsRiver, none)
        .Method("IsLand", &B::IsLand, none)
        .Method("IsRoad", &B::IsRoad, none)
        .Method("IsLandRoad", &B::IsLandRoad, none)
        .Method("IsWaterRoad", &B::IsWaterRoad, none)
        .Method("IsWall", &B::IsWall, none)
        .Method("IsTerrainEditable", &B::IsTerrainEditable, none)
        .Method("IsBlockWalkable", &B::IsBlockWalkable, none)
        .Method("IsBlockUnlockRegion", &B::IsBlockUnlockRegion, none)
        .Method("IsDataBlockBuilding", &B::IsDataBlockBuilding, none);
}

}  // namespace VIror
