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
#include "engine/tilemap/TileBase.h"

namespace engine {

class Grid;

class Tilemap : public Behaviour {
public:
    Tilemap();
    ~Tilemap() override;
    const char* GetTypeName() const override { return "Tilemap"; }

    // The grid this tilemap lies on: the nearest Grid on this object or a parent; null when none.
    Grid* GetLayoutGrid() const;

    // Null clears the cell. Inline for the common case of a run of writes (a tile already in the
    // palette, in the chunk last touched), so such a write costs no call.
    void SetTile(Vector3Int position, TileBase* tile) {
        if (tile && m_lastChunk && ChunkKey{position.x >> ChunkBits, position.y >> ChunkBits, position.z} == m_lastKey) {
            if (tile->m_paletteOwner == m_paletteOwner) {  // this tile's last palette was ours
                WriteLastChunk(position, tile->m_paletteIndex);
                return;
            }
            const size_t mask = m_paletteSlots.size() - 1;
            for (size_t i = PaletteHome(tile, mask);; i = (i + 1) & mask) {
                const PaletteSlot& slot = m_paletteSlots[i];
                if (slot.tile == tile) {
                    if (slot.id != tile->GetInstanceID()) break;  // a new tile at a dead one's address
                    tile->m_paletteOwner = m_paletteOwner;
                    tile->m_paletteIndex = slot.index;
                    WriteLastChunk(position, slot.index);
                    return;
                }
                if (!slot.tile) break;
            }
        }
        SetTileSlow(position, tile);
    }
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
    // The palette's index by tile: open addressing in one array (a power of two, at most half
    // full once a tile is set; one empty slot before). An entry answers only for the tile it was made for: same address and same instance
    // id (ids are never reused), so a new tile at a dead one's address gets its own index. The tile
    // asked about is alive, so reading its id is safe; the tile an entry names is never read.
    struct PaletteSlot {
        const TileBase* tile = nullptr;
        int id = 0;
        std::uint32_t index = 0;
    };
    std::vector<PaletteSlot> m_paletteSlots;
    size_t m_paletteSlotsUsed = 0;
    // This tilemap's id and its palette's generation (moved on by ClearAllTiles), as the tiles
    // remember it: never 0, and never the same for two tilemaps or two generations.
    std::uint64_t m_paletteOwner = 0;
    // Caches of chunks found: the last one touched (runs of writes along a row), and one recent
    // chunk per slot of a 32 x 4 pattern of chunk positions (a row of up to 1,024 cells and the
    // rows next to it), so most look-ups skip the hashing.
    mutable ChunkKey m_lastKey{0, 0, 0};
    mutable Chunk* m_lastChunk = nullptr;
    struct RecentChunk {
        ChunkKey key{0, 0, 0};
        Chunk* chunk = nullptr;
    };
    static constexpr int RecentXBits = 5, RecentYBits = 2;
    mutable RecentChunk m_recent[1 << (RecentXBits + RecentYBits)];

    static size_t PaletteHome(const TileBase* t, size_t mask) {
        return static_cast<size_t>((static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t)) * 0x9E3779B97F4A7C15ull) >> 32) &
               mask;
    }
    static int CellSlot(int x, int y) { return (y & (ChunkSize - 1)) * ChunkSize + (x & (ChunkSize - 1)); }
    // A non-empty palette index into a cell of the last chunk.
    void WriteLastChunk(Vector3Int position, std::uint32_t index) {
        std::uint32_t& cell = m_lastChunk->cells[CellSlot(position.x, position.y)];
        if (cell == 0) [[unlikely]]  // rewrites of used cells leave the count alone
            ++m_lastChunk->used;
        cell = index;
    }
    void SetTileSlow(Vector3Int position, TileBase* tile);
    std::uint32_t PaletteIndex(TileBase* tile);
    std::uint32_t PaletteIndexSlow(TileBase* tile, int id);
    Chunk* FindChunk(ChunkKey key) const;
    TileBase* TileAt(std::uint32_t index) const;
};

}  // namespace engine
