/*
 * Reads the cities, roads and regions of a trade map from a binary stream and keeps them by config
 * id, next to two byte layers with one byte per cell of the scene block. The road layer is created
 * by the load and written through the cells of a road; the explored layer is created at the first
 * report. Both are addressed by block index, so the block must be set before either can be sized
 * or written by position.
 */
#include "XGame/Scene_World/TradeDataBlock.h"

#include <algorithm>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Base/Stream/ReaderBounds.h"
#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Core/AssetManager/AssetUtil.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "engine/lua/Convert.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

constexpr size_t kInt = 4;
// A rectangle is stored as x, y, width and height, 16 bytes in all.
constexpr size_t kRect = 4 * kInt;

std::vector<engine::BoundsInt> ReadRects(XBinaryReader& reader) {
    const int32_t count = ReaderBounds::ReadCount(reader, kRect);
    std::vector<engine::BoundsInt> rects;
    rects.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        // Separate declarations fix the order of the reads; as arguments of one call they could be
        // evaluated in any order and mix up the values.
        const int32_t x = reader.ReadInt(), y = reader.ReadInt(), w = reader.ReadInt(), h = reader.ReadInt();
        rects.emplace_back(engine::Vector3Int(x, y, 0), engine::Vector3Int(w, h, 1));
    }
    return rects;
}

// Adds the entry under its id; a repeated id is logged and answers false.
template <class Info>
bool Add(std::map<int, std::shared_ptr<Info>>& map, std::shared_ptr<Info> info, const char* section) {
    // Copied out first, because the pointer is moved into the map in the same call that uses the
    // id. On a repeat the entry already stored stays.
    const int id = info->configId;
    if (!map.emplace(id, std::move(info)).second) {
        XDebug::LogError("TradeDataBlock.LoadBlock: {0} config id {1} is given twice; the load ends there", section, id);
        return false;
    }
    return true;
}

// A size of 0 refuses every index, which is how GetExploredData answers 0 before its layer exists.
bool InBuffer(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

}  // namespace

void TradeDataBlock::Clear() {
    cityInfoList.clear();
    roadInfoList.clear();
    regionInfoList.clear();
    shadowBuffer.clear();
    _roadData.reset();
    _sceneBlock.reset();
}

// Has three outcomes: true after a full read, false at a repeated id with the entries read so far
// kept, and an exception after everything has been emptied. Entries of an earlier load are not
// removed here, so an id they hold counts as a repeat.
bool TradeDataBlock::LoadBlock(std::shared_ptr<SceneBlock> block, XBinaryReader& reader) {
    LittleEndianScope littleEndian(reader);
    try {
        _sceneBlock = std::move(block);
        const engine::Vector3Int size = _sceneBlock ? _sceneBlock->GetSize() : engine::Vector3Int();
        // Must exist before the list of cleared roads is read, since SetRoadData does nothing
        // without it. Each side is widened before multiplying, so the product is not formed in
        // int; a block of 100 by 50 gets 5000 bytes.
        _roadData = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0);

        // The smallest city takes 16 bytes: id, x, y and a rectangle count of 0. The sizes given
        // for roads and regions follow the same reckoning, 8 bytes for an id and a count.
        const int32_t cities = ReaderBounds::ReadCount(reader, 4 * kInt);
        for (int32_t i = 0; i < cities; ++i) {
            auto city = std::make_shared<CityInfo>();
            city->configId = reader.ReadInt();
            city->x = reader.ReadInt();
            city->y = reader.ReadInt();
            city->boundsList = ReadRects(reader);
            if (!Add(cityInfoList, std::move(city), "city")) return false;
        }
        const int32_t roads = ReaderBounds::ReadCount(reader, 2 * kInt);
        for (int32_t i = 0; i < roads; ++i) {
            auto road = std::make_shared<RoadInfo>();
            road->configId = reader.ReadInt();
            const int32_t cells = ReaderBounds::ReadCount(reader, 2 * kInt);
            road->cellList.reserve(static_cast<size_t>(cells));
            for (int32_t k = 0; k < cells; ++k) {
                const int32_t x = reader.ReadInt(), y = reader.ReadInt();
                road->cellList.emplace_back(x, y, 0);
            }
            if (!Add(roadInfoList, std::move(road), "road")) return false;
        }
        const int32_t regions = ReaderBounds::ReadCount(reader, 2 * kInt);
        for (int32_t i = 0; i < regions; ++i) {
            auto region = std::make_shared<RegionInfo>();
            region->configId = reader.ReadInt();
            region->boundsList = ReadRects(reader);
            if (!Add(regionInfoList, std::move(region), "region")) return false;
        }
        // This list is not kept, but its bytes must be passed so that the next count is read from
        // the right place: a count of 3 skips 12 bytes.
        ReaderBounds::Skip(reader, static_cast<uint64_t>(ReaderBounds::ReadCount(reader, kInt)) * kInt);
        const int32_t cleared = ReaderBounds::ReadCount(reader, kInt);
        // Comes after the road section because each id is looked up in roadInfoList; an unknown id
        // changes nothing.
        for (int32_t i = 0; i < cleared; ++i) SetRoadData(reader.ReadInt(), 0);
        const int32_t records = ReaderBounds::ReadCount(reader, 4 * kInt);
        // Each record is three integers, a count and that many groups of four integers. With a
        // count of 2 it spans 12 + 4 + 32 = 48 bytes, all passed over.
        for (int32_t i = 0; i < records; ++i) {
            ReaderBounds::Skip(reader, 3 * kInt);
            const int32_t inner = ReaderBounds::ReadCount(reader, 4 * kInt);
            ReaderBounds::Skip(reader, static_cast<uint64_t>(inner) * 4 * kInt);
        }
    } catch (...) {
        // Leaves no half-read data behind before the caller sees the error.
        Clear();
        throw;
    }
    return true;
}

bool TradeDataBlock::LoadBlockByte(std::shared_ptr<SceneBlock> block, const std::string& path) {
    auto bytes = AssetUtil::LoadAssetBytes(path, true);
    if (!bytes) return false;
    XBinaryReader reader(std::move(*bytes));
    bool loaded = false;
    try {
        loaded = LoadBlock(std::move(block), reader);
    } catch (const engine::Error& e) {
        XDebug::LogError("TradeDataBlock.LoadBlockByte {0}: {1}", path, e.what());
    }
    reader.Close();
    return loaded;
}

void TradeDataBlock::SetRoadData(int configId, uint8_t val) {
    const auto found = roadInfoList.find(configId);
    if (found == roadInfoList.end() || !_sceneBlock || !_roadData) return;
    // Cells outside the block are dropped by SetDataByPos. Roads that share a cell share its byte,
    // so the last write decides for both.
    for (const engine::Vector3Int& cell : found->second->cellList) SetDataByPos(cell, val, _roadData);
}

uint8_t TradeDataBlock::GetRoadData(int index) const {
    // The answer is 0 both for a stored 0 and for an index outside the layer or a missing layer,
    // so callers cannot tell these apart.
    return _roadData && InBuffer(index, _roadData->size()) ? (*_roadData)[static_cast<size_t>(index)] : 0;
}

void TradeDataBlock::SetDataByPos(engine::Vector3Int position, uint8_t dataVal, const ByteArray& dataBuffer) {
    if (!dataBuffer || !_sceneBlock || !_sceneBlock->IsValid(position)) return;
    const int index = _sceneBlock->GetIndexFromPosition(position);
    // The buffer comes from the caller and may be shorter than the block, so a valid position
    // alone is not enough to write.
    if (InBuffer(index, dataBuffer->size())) (*dataBuffer)[static_cast<size_t>(index)] = dataVal;
}

void TradeDataBlock::SetExploredData(const std::vector<int>& list) {
    // Sized once and then kept, so later reports add to the earlier marks. Before a block is set
    // the layer stays empty and the reported indices are lost.
    if (shadowBuffer.empty() && _sceneBlock) {
        const engine::Vector3Int size = _sceneBlock->GetSize();
        shadowBuffer.assign(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), 0);
    }
    for (int index : list)
        if (InBuffer(index, shadowBuffer.size())) shadowBuffer[static_cast<size_t>(index)] = 1;
}

int TradeDataBlock::GetExploredData(int index) const {
    return InBuffer(index, shadowBuffer.size()) ? shadowBuffer[static_cast<size_t>(index)] : 0;
}

int TradeDataBlock::GetValidBlockCount() const {
    const ByteArray data = _sceneBlock ? _sceneBlock->GetBlockData() : nullptr;
    if (!data) {
        XDebug::LogError("TradeDataBlock.GetValidBlockCount: the trade data has no scene block");
        return 0;
    }
    // Counts each byte that differs from DataBlock: ten cells with three of them DataBlock give 7.
    return static_cast<int>(std::count_if(data->begin(), data->end(), [](uint8_t b) { return b != SceneBlock::DataBlock; }));
}

namespace {

// A fresh table from config id to info, each read: scripts index it by id like the host's map.
template <class Info>
engine::lua::LuaTable InfoTable(lua_State* L, const std::map<int, std::shared_ptr<Info>>& map) {
    // Building the table calls Lua functions that can raise errors, so it runs under Protect.
    // Scripts that loop should keep the table in a local, as each read of the property builds it
    // anew.
    engine::lua::Protect(L, [&] {
        lua_createtable(L, 0, static_cast<int>(map.size()));
        for (const auto& entry : map) {
            lua_pushinteger(L, entry.first);
            engine::lua::Converter<std::shared_ptr<Info>>::Push(L, entry.second);
            // With key and value pushed the table sits at -3; the call pops both, leaving the
            // table on top for the next entry.
            lua_rawset(L, -3);
        }
    });
    engine::lua::LuaTable table;
    engine::lua::Protect(L, [&] { table = engine::lua::LuaTable::FromStack(L, 1); }, 1);
    return table;
}

}  // namespace

ENGINE_REGISTER(TradeDataBlock) {
    using C = CityInfo;
    engine::lua::Class<C>("VIror.CityInfo")
        .Constructor<>()
        .Field("configId", &C::configId)
        .Field("x", &C::x)
        .Field("y", &C::y)
        .Field("boundsList", &C::boundsList);
    using R = RoadInfo;
    engine::lua::Class<R>("VIror.RoadInfo").Constructor<>().Field("configId", &R::configId).Field("cellList", &R::cellList);
    using G = RegionInfo;
    engine::lua::Class<G>("VIror.RegionInfo")
        .Constructor<>()
        .Field("configId", &G::configId)
        .Field("boundsList", &G::boundsList);
    using B = TradeDataBlock;
    engine::lua::Class<B>("VIror.TradeDataBlock")
        .Constructor<>()
        .Property("cityInfoList", [](const B& b, lua_State* L) { return InfoTable(L, b.cityInfoList); })
        .Property("roadInfoList", [](const B& b, lua_State* L) { return InfoTable(L, b.roadInfoList); })
        .Property("regionInfoList", [](const B& b, lua_State* L) { return InfoTable(L, b.regionInfoList); })
        .Field("shadowBuffer", &B::shadowBuffer)
        .Method("LoadBlock", [](B& b, const std::shared_ptr<SceneBlock>& block, XBinaryReader* reader) {
            // LoadBlock takes the reader by reference, so nil has to be refused before it is
            // dereferenced.
            if (!reader) throw engine::Error("TradeDataBlock.LoadBlock: the reader is nil");
            return b.LoadBlock(block, *reader);
        })
        .Method("LoadBlockByte", &B::LoadBlockByte)
        .Method("SetRoadData", &B::SetRoadData)
        .Method("GetRoadData", &B::GetRoadData)
        .Method("SetDataByPos", &B::SetDataByPos)
        .Method("SetExploredData", &B::SetExploredData)
        .Method("GetExploredData", &B::GetExploredData)
        .Method("GetValidBlockCount", &B::GetValidBlockCount);
}

}  // namespace VIror
