/*
 * Loads a rectangle of cell bytes from a binary record and answers reads, writes and box tests on
 * it by cell. LoadBlock fills the start, the size and the byte layer. Single-cell queries then
 * turn a cell into an index through IndexInBlock, whose -1 means no layer or a cell outside the
 * rectangle. Box operations walk their cells with ForEachCell and stop as soon as the answer is
 * settled. Callers may pass another layer of the same shape, but the range test still uses this
 * block's start and size, so a record has to be loaded first. The end of the file registers the
 * class for Lua.
 */
#include "VIror/Scene/AStart/SceneBlock.h"

#include <algorithm>
#include <climits>

#include "VIror/Base/Stream/XBinaryReader.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

// Calls visit(cell) for every cell of the box in box order until it answers false; answers whether
// every call answered true.
template <class Visit>
bool ForEachCell(const engine::BoundsInt& bounds, Visit&& visit) {
    // Ends are computed in 64 bits because position plus size can exceed int.
    const int64_t x0 = bounds.position.x, x1 = x0 + bounds.size.x;
    const int64_t y0 = bounds.position.y, y1 = y0 + bounds.size.y;
    // Taking the lower and higher end handles negative sizes: x = 5 with size -3 gives ends 5 and
    // 2, so cells 2, 3 and 4 are visited. A zero size on either axis visits nothing.
    for (int64_t y = std::min(y0, y1); y < std::max(y0, y1); ++y)
        for (int64_t x = std::min(x0, x1); x < std::max(x0, x1); ++x)
            if (!visit(engine::Vector3Int(static_cast<int>(x), static_cast<int>(y), 0))) return false;
    // Also reached for an empty box, which is why the "all" queries answer true there.
    return true;
}

// Restores a reader's byte order when the record has been read.
class LittleEndianScope {
public:
    explicit LittleEndianScope(XBinaryReader& reader) : m_reader(reader), m_was(reader.GetLittleEndian()) {
        reader.SetLittleEndian(true);
    }
    // Runs on a throw too, so a damaged record cannot leave the caller's reader switched to
    // little-endian.
    ~LittleEndianScope() { m_reader.SetLittleEndian(m_was); }
    LittleEndianScope(const LittleEndianScope&) = delete;
    LittleEndianScope& operator=(const LittleEndianScope&) = delete;

private:
    XBinaryReader& m_reader;
    bool m_was;
};

}  // namespace

void SceneBlock::Unload() {
    if (!m_data) return;
    // Drops only this block's reference; a holder of the array from GetBlockData keeps it alive
    // with its bytes.
    m_data.reset();
    m_startPosition = engine::Vector3Int();
    m_size = engine::Vector3Int();
}

bool SceneBlock::LoadBlock(XBinaryReader& reader) {
    // Unloading first means that each throw below leaves an empty block rather than the previous
    // record.
    Unload();
    LittleEndianScope littleEndian(reader);
    // The four reads must stay in this order, which is the layout of the record.
    const int32_t startX = reader.ReadInt();
    const int32_t startY = reader.ReadInt();
    const int32_t sizeX = reader.ReadInt();
    const int32_t sizeY = reader.ReadInt();
    // Sizes that no record can satisfy are a record that ends early: refused before any allocation.
    const int64_t cells = static_cast<int64_t>(sizeX) * sizeY;
    // The signs are tested separately because two negative sizes have a positive product. 65536 x
    // 65536 gives 4294967296 in 64 bits and is refused, where a 32-bit product would wrap to 0.
    if (sizeX < 0 || sizeY < 0 || cells > INT_MAX) throw EndOfStreamError();
    // Every cell of the block must be a cell int coordinates can name.
    if (int64_t{startX} + sizeX - 1 > INT_MAX || int64_t{startY} + sizeY - 1 > INT_MAX)
        throw engine::Error("SceneBlock.LoadBlock: a block of " + std::to_string(sizeX) + " x " + std::to_string(sizeY) +
                            " cells from (" + std::to_string(startX) + ", " + std::to_string(startY) +
                            ") runs past the int cell range");
    // Throws EndOfStreamError when fewer bytes follow, having allocated no more than arrived.
    auto data = std::make_shared<std::vector<uint8_t>>(reader.ReadBytes(static_cast<int32_t>(cells)));
    // Members are set only once all the bytes have been read, so layer, start and size always
    // change together here.
    m_data = std::move(data);
    m_startPosition = engine::Vector3Int(startX, startY, 0);
    m_size = engine::Vector3Int(sizeX, sizeY, 0);
    return true;
}

int SceneBlock::IndexInBlock(engine::Vector3Int pos) const {
    if (!m_data) return -1;
    // Subtracted in 64 bits, as a cell and a start at opposite ends of the int range differ by
    // more than int holds.
    const int64_t dx = int64_t{pos.x} - m_startPosition.x;
    const int64_t dy = int64_t{pos.y} - m_startPosition.y;
    if (dx < 0 || dx >= m_size.x || dy < 0 || dy >= m_size.y) return -1;
    // With start (10, 20) and size 4 x 3, cell (12, 21) has dx = 2 and dy = 1, giving index 2 + 1
    // * 4 = 6.
    return static_cast<int>(dx + dy * m_size.x);
}

bool SceneBlock::IsValid(engine::Vector3Int pos) const { return IndexInBlock(pos) >= 0; }

int SceneBlock::GetIndexFromPosition(engine::Vector3Int pos) const {
    // Wraps like 32-bit arithmetic for cells far outside the block instead of overflowing.
    const uint32_t dx = static_cast<uint32_t>(pos.x) - static_cast<uint32_t>(m_startPosition.x);
    const uint32_t dy = static_cast<uint32_t>(pos.y) - static_cast<uint32_t>(m_startPosition.y);
    return static_cast<int>(dx + dy * static_cast<uint32_t>(m_size.x));
}

engine::Vector3Int SceneBlock::GetPositionFromIndex(int index) const {
    // The width test also keeps the remainder and division below from dividing by zero.
    if (!m_data || index < 0 || static_cast<size_t>(index) >= m_data->size() || m_size.x <= 0) return {};
    // Inverse of the index formula: for start (10, 20) and width 4, index 6 gives x = 10 + 6 % 4 =
    // 12 and y = 20 + 6 / 4 = 21.
    const int64_t x = int64_t{m_startPosition.x} + index % m_size.x;
    const int64_t y = int64_t{m_startPosition.y} + index / m_size.x;
    if (x > INT_MAX || y > INT_MAX) return {};  // only a start set past the checks of LoadBlock gets here
    return engine::Vector3Int(static_cast<int>(x), static_cast<int>(y), m_startPosition.z);
}

int SceneBlock::GetRawData(engine::Vector3Int pos) const {
    const int index = IndexInBlock(pos);
    // The layer's length is tested apart from the size, since subclasses can set these protected
    // members independently.
    if (index < 0 || static_cast<size_t>(index) >= m_data->size()) return -1;
    return (*m_data)[static_cast<size_t>(index)];
}

bool SceneBlock::GetData(engine::Vector3Int pos, const ByteArray& blockData, uint8_t& val) const {
    val = 0;
    if (!blockData) return false;
    const int index = IndexInBlock(pos);
    // A passed layer may be shorter than this block, so its own length limits the index as well.
    if (index < 0 || static_cast<size_t>(index) >= blockData->size()) return false;
    val = (*blockData)[static_cast<size_t>(index)];
    return true;
}

bool SceneBlock::IsData(engine::Vector3Int pos, uint8_t dataType, const ByteArray& blockData) const {
    uint8_t val = 0;
    return GetData(pos, blockData, val) && val == dataType;
}

bool SceneBlock::IsBlockEmpty(engine::Vector3Int pos, const ByteArray& blockData) const {
    // With no layer passed and none loaded, IsData answers false, so an unloaded block does not
    // count as empty.
    return IsData(pos, DataEmpty, blockData ? blockData : m_data);
}

void SceneBlock::SetData(engine::Vector3Int pos, uint8_t dataType, const ByteArray& blockData) {
    if (!blockData) return;
    const int index = IndexInBlock(pos);
    if (index < 0 || static_cast<size_t>(index) >= blockData->size()) return;
    (*blockData)[static_cast<size_t>(index)] = dataType;
}

void SceneBlock::SetDataBounds(const engine::BoundsInt& bounds, uint8_t dataType, const ByteArray& blockData) {
    // Held here: a SetData override may replace the own layer while the box is being written.
    const ByteArray layer = blockData ? blockData : m_data;
    // Goes through the virtual SetData, so an override sees each cell; cells outside the block are
    // skipped there and the walk goes on.
    ForEachCell(bounds, [&](engine::Vector3Int cell) {
        SetData(cell, dataType, layer);
        return true;
    });
}

bool SceneBlock::IsDataBounds(const engine::BoundsInt& bounds, uint8_t dataType, const ByteArray& blockData) const {
    return ForEachCell(bounds, [&](engine::Vector3Int cell) { return IsData(cell, dataType, blockData); });
}

bool SceneBlock::IsDataBoundsFuncAny(const engine::BoundsInt& bounds, const CellPredicate& func) const {
    // The visitor answers false to stop at the first match, and the negation turns that early stop
    // into true. An empty box, or one wholly outside the block, gives false.
    return !ForEachCell(bounds, [&](engine::Vector3Int cell) {
        const int index = IndexInBlock(cell);
        return index < 0 || !func(*this, index);
    });
}

bool SceneBlock::IsDataBoundsFuncAll(const engine::BoundsInt& bounds, const CellPredicate& func) const {
    return ForEachCell(bounds, [&](engine::Vector3Int cell) {
        const int index = IndexInBlock(cell);
        // The index test comes first so that func never receives -1; a box with no cell in the
        // block gives true.
        return index < 0 || func(*this, index);
    });
}

ByteArray SceneBlock::GetCopyData(const ByteArray& srcData) {
    return srcData ? std::make_shared<std::vector<uint8_t>>(*srcData) : nullptr;
}


ENGINE_REGISTER(SceneBlock) {
    using B = SceneBlock;
    engine::lua::Class<B>("VIror.SceneBlock")
        .Constructor<>()
        .Constant("DataTerrainRiver", B::DataTerrainRiver)
        .Constant("DataEmpty", B::DataEmpty)
        .Constant("DataBlock", B::DataBlock)
        .Constant("DataBlockBuilding", B::DataBlockBuilding)
        .Constant("DataBlockWalkableBuilding", B::DataBlockWalkableBuilding)
        .Constant("DataBlockUnlockRegion", B::DataBlockUnlockRegion)
        .Constant("DataNoEdit", B::DataNoEdit)
        .Property("StartPosition", &B::GetStartPosition)
        .Property("Size", &B::GetSize)
        .Method("GetBlockData", &B::GetBlockData)
        .Method("Unload", &B::Unload)
        .Method("LoadBlock", [](B& b, XBinaryReader* reader) {
            // Checked before the dereference, so a nil from a script becomes an error rather than
            // a null reference.
            if (!reader) throw engine::Error("SceneBlock.LoadBlock: the reader is nil");
            return b.LoadBlock(*reader);
        })
        .Method("SetData", &B::SetData)
        .Method("IsValid", &B::IsValid)
        .Method("GetIndexFromPosition", &B::GetIndexFromPosition)
        .Method("GetPositionFromIndex", &B::GetPositionFromIndex)
        .Method("GetRawData", &B::GetRawData)
        .Method("GetData", [](const B& b, engine::Vector3Int pos, const ByteArray& data) {
            // Lua receives the out parameter as a second result: found, then the byte, which is 0
            // when not found.
            uint8_t value = 0;
            const bool found = b.GetData(pos, data, value);
            return std::make_tuple(found, value);
        })
        .Method("IsData", &B::IsData)
        .Method("IsBlockEmpty", &B::IsBlockEmpty, engine::lua::Defaults(ByteArray()))
        .Method("SetDataBounds", &B::SetDataBounds)
        .Method("IsDataBounds", &B::IsDataBounds)
        .Method("IsDataBoundsFuncAny", &B::IsDataBoundsFuncAny)
        .Method("IsDataBoundsFuncAll", &B::IsDataBoundsFuncAll)
        .Method("GetCopyData", [](const B&, const ByteArray& src) { return B::GetCopyData(src); });
}

}  // namespace VIror
