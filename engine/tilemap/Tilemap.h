#pragma once
// A layer of tiles on the Grid found among its parents. Cells are stored in 32 x 32 chunks of
// palette indices, so setting and reading one cell is O(1) and large writes (hundreds of thousands
// of cells in a frame) cost a few nanoseconds a cell. The tilemap holds tiles by weak reference:
// a destroyed tile reads as an empty cell. Main thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"

namespace engine {

class Grid;
class TileBase;

class Tilemap : public Behaviour {
public:
    Tilemap();
    ~Tilemap() override;
    const char* GetTypeName() const override { return "Tilemap"; }

    // The grid this tilemap lies on: the nearest Grid on this object or a parent; null when none.
    Grid* GetLayoutGrid() const;

    // Null clears the cell.
    void SetTile(Vector3Int position, TileBase* tile);
    TileBase* GetTile(Vector3Int position) const;
    bool HasTile(Vector3Int position) const { return GetTile(position) != nullptr; }
    // Sets tiles[i] at positions[i]; throws engine::Error when the two lengths differ.
    void SetTiles(std::span<const Vector3Int> positions, std::span<TileBase* const> tiles);
    // The tiles of a box, x fastest, then y, then z; a box with a size of 0 or less on an axis
    // answers an empty list. Throws engine::Error for a box of more than 64M cells.
    std::vector<TileBase*> GetTilesBlock(BoundsInt bounds) const;
    void ClearAllTiles();
    // Cells holding a tile.
    int GetUsedTilesCount() const;
    // The smallest box holding every used cell (zero size when empty).
    BoundsInt GetCellBounds() const;

    // Cell positions through the layout grid, in this tilemap's local space and in world space.
    Vector3 GetCellCenterLocal(Vector3Int position) const;
    Vector3 GetCellCenterWorld(Vector3Int position) const;
    Vector3 CellToLocal(Vector3Int position) const;
    Vector3 CellToWorld(Vector3Int position) const;
    Vector3Int LocalToCell(Vector3 local) const;
    Vector3Int WorldToCell(Vector3 world) const;

    static constexpr int ChunkBits = 5;
    static constexpr int ChunkSize = 1 << ChunkBits;

private:
    struct Chunk {
        std::uint32_t cells[ChunkSize * ChunkSize] = {};
        int used = 0;
    };
    struct ChunkKey {
        int x, y, z;
        bool operator==(const ChunkKey&) const = default;
    };
    struct ChunkKeyHash {
        size_t operator()(const ChunkKey& k) const noexcept;
    };
    std::unordered_map<ChunkKey, std::unique_ptr<Chunk>, ChunkKeyHash> m_chunks;
    // Palette: index 0 is the empty cell; every tile ever set has one index until ClearAllTiles.
    std::vector<Ref<TileBase>> m_palette;
    std::unordered_map<const TileBase*, std::uint32_t> m_paletteIndex;
    // Caches of the last chunk and tile touched: runs of writes to nearby cells skip the hashing.
    mutable ChunkKey m_lastKey{0, 0, 0};
    mutable Chunk* m_lastChunk = nullptr;
    // A direct-mapped cache of palette indices by tile address: writes that mix a few tile kinds
    // skip the palette's hash map. An entry is trusted only while the palette still holds it.
    struct TileSlot {
        const TileBase* tile = nullptr;
        std::uint32_t index = 0;
    };
    static constexpr size_t TileCacheSize = 64;  // indexed by 6 hash bits
    TileSlot m_tileCache[TileCacheSize];

    std::uint32_t PaletteIndex(TileBase* tile);
    Chunk* FindChunk(ChunkKey key) const;
    TileBase* TileAt(std::uint32_t index) const;
};

}  // namespace engine
