#pragma once
#include <cstdint>
#include <functional>

#include "VIror/Core/AStart/AstartParam.h"
#include "engine/math/Geometry.h"
#include "engine/math/Vector.h"

namespace VIror {

class XBinaryReader;

// The byte grid of one tilemap scene: one byte per cell over the scene's playable rectangle, read
// from the scene data. Cell (x, y) has the block index (x - start.x) + (y - start.y) * size.x in
// this layer and in every other layer of the same shape, which the queries below accept in place
// of the own layer. Layers are shared by reference (GetBlockData hands out the array itself), so a
// write through any holder is seen by all. Main thread only.
class SceneBlock {
public:
    static constexpr uint8_t DataTerrainRiver = 2;
    static constexpr uint8_t DataEmpty = 0;
    static constexpr uint8_t DataBlock = 1;
    static constexpr uint8_t DataBlockBuilding = 2;
    static constexpr uint8_t DataBlockWalkableBuilding = 3;
    static constexpr uint8_t DataBlockUnlockRegion = 4;
    static constexpr uint8_t DataNoEdit = 5;

    // A cell predicate: the block and the cell's block index.
    using CellPredicate = std::function<bool(const SceneBlock& block, int index)>;

    SceneBlock() = default;
    virtual ~SceneBlock() = default;

    engine::Vector3Int GetStartPosition() const { return m_startPosition; }
    engine::Vector3Int GetSize() const { return m_size; }

    // Drops the layer and zeroes start and size; without a layer nothing changes.
    virtual void Unload();
    // Unloads, then reads one block record (start x, start y, size x, size y as little-endian
    // int32, whatever the reader's setting, then size x * size y cell bytes). A negative size, a
    // size product beyond int, or fewer cell bytes than the sizes call for throw EndOfStreamError,
    // and cells beyond int coordinates (a start near int's end) throw engine::Error; both leave the
    // block unloaded, and nothing larger than the bytes present is allocated. True otherwise.
    virtual bool LoadBlock(XBinaryReader& reader);
    // Writes dataType into `blockData` (this block's shape) at the cell; nothing when the layer or
    // the own layer is missing, or the cell lies outside the block or past blockData's end.
    virtual void SetData(engine::Vector3Int pos, uint8_t dataType, const ByteArray& blockData);

    // False without a layer; else whether the cell lies in the block.
    bool IsValid(engine::Vector3Int pos) const;
    // The block index of any cell, without a range test: guard with IsValid before indexing.
    int GetIndexFromPosition(engine::Vector3Int pos) const;
    // The cell of a block index; (0, 0, 0) without a layer or for an index outside the layer.
    engine::Vector3Int GetPositionFromIndex(int index) const;
    // The own layer's byte at the cell (0..255), or -1 without a layer or outside the block.
    int GetRawData(engine::Vector3Int pos) const;
    // val = the byte of blockData at the cell and true; val = 0 and false when either layer is
    // missing, the cell lies outside the block or past blockData's end.
    bool GetData(engine::Vector3Int pos, const ByteArray& blockData, uint8_t& val) const;
    // Whether blockData holds dataType at the cell; false where GetData would be false.
    bool IsData(engine::Vector3Int pos, uint8_t dataType, const ByteArray& blockData) const;
    // Whether the cell is DataEmpty in blockData; null blockData means the own layer.
    bool IsBlockEmpty(engine::Vector3Int pos, const ByteArray& blockData = nullptr) const;

    // Box order: rows from the lower y up, within a row x from the lower end; a negative size on
    // an axis covers the same cells as the mirrored positive box. z is not used.
    //
    // SetData for every cell of the box; null blockData means the own layer.
    void SetDataBounds(const engine::BoundsInt& bounds, uint8_t dataType, const ByteArray& blockData);
    // IsData for every cell of the box (an empty box gives true, a cell outside the block false).
    bool IsDataBounds(const engine::BoundsInt& bounds, uint8_t dataType, const ByteArray& blockData) const;
    // True at the first cell inside the block for which func is true. Cells outside the block, and
    // all cells while there is no layer, are skipped without calling func.
    bool IsDataBoundsFuncAny(const engine::BoundsInt& bounds, const CellPredicate& func) const;
    // False at the first tested cell for which func is false; true otherwise (same skipping).
    bool IsDataBoundsFuncAll(const engine::BoundsInt& bounds, const CellPredicate& func) const;

    // A new array with the same bytes; null for null.
    static ByteArray GetCopyData(const ByteArray& srcData);
    // The own layer itself, not a copy; null before a record is loaded.
    const ByteArray& GetBlockData() const { return m_data; }

protected:
    // The block index of a cell inside the block, or -1.
    int IndexInBlock(engine::Vector3Int pos) const;

    ByteArray m_data;                    // the block layer; null until a record is loaded
    engine::Vector3Int m_startPosition;  // the cell of index 0
    engine::Vector3Int m_size;           // (size x, size y, 0)
};

}  // namespace VIror
