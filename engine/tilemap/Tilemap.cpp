/*
 * Stores tiles as small palette indices in a hash map of fixed-size chunks. A write turns the tile
 * into an index, finds or creates the chunk and stores the index there; a read goes the other way
 * and resolves the index through a weak reference. The inline SetTile in the header handles
 * repeated writes and falls back to SetTileSlow, and both rely on the caches that FindChunk and
 * PaletteIndex leave behind. Those caches hold raw chunk pointers and palette indices, so whatever
 * frees chunks or renumbers the palette must reset them, as ClearAllTiles does.
 */
#include "engine/tilemap/Tilemap.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <limits>

#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/tilemap/Grid.h"
#include "engine/tilemap/TileBase.h"

namespace engine {

namespace {
constexpr int Mask = Tilemap::ChunkSize - 1;
// Arithmetic shift floors negative coordinates, so chunk -1 holds cells -32 .. -1.
inline int ChunkOf(int v) { return v >> Tilemap::ChunkBits; }
}  // namespace

// The casts to unsigned keep a negative coordinate's 32-bit pattern without sign extension.
// Multiplication carries bits only upwards, so the last shift folds high bits back into the low
// ones.
size_t Tilemap::ChunkKeyHash::operator()(const ChunkKey& k) const noexcept {
    uint64_t h = static_cast<uint32_t>(k.x) * 0x9E3779B97F4A7C15ull;
    h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.y)) << 21) * 0xC2B2AE3D27D4EB4Full;
    h ^= static_cast<uint32_t>(k.z) * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

// Palette entry 0 is the empty cell. The single empty slot gives the probe loops a mask of 0 and a
// place to stop before any tile is set. The owner value has the instance id in its upper half and
// the generation in its lower half: id 5 starts as 0x0000000500000001.
Tilemap::Tilemap()
    : m_palette(1),
      m_paletteSlots(1),
      m_paletteOwner(static_cast<std::uint64_t>(static_cast<std::uint32_t>(GetInstanceID())) << 32 | 1) {}
Tilemap::~Tilemap() = default;

// Walks up from this object on every call and caches nothing, so a change of parent or of Grid
// takes effect at once.
Grid* Tilemap::GetLayoutGrid() const {
    for (Transform* t = GetTransform(); t; t = t->GetParent())
        if (Grid* g = t->GetGameObject()->GetComponent<Grid>()) return g;
    return nullptr;
}

// Inline here: its only caller is SetTileSlow.
inline std::uint32_t Tilemap::PaletteIndex(TileBase* tile) {
    if (!tile) return 0;
    // A tile remembers one tilemap only, so writing it to two tilemaps in turn misses here and
    // goes to the slot table.
    if (tile->m_paletteOwner == m_paletteOwner) return tile->m_paletteIndex;
    const int id = tile->GetInstanceID();
    // The common case first: the tile's own entry at its home slot.
    const PaletteSlot& slot = m_paletteSlots[PaletteHome(tile, m_paletteSlots.size() - 1)];
    const std::uint32_t index = slot.tile == tile && slot.id == id ? slot.index : PaletteIndexSlow(tile, id);
    tile->m_paletteOwner = m_paletteOwner;
    tile->m_paletteIndex = index;
    return index;
}

// Finds the tile's index by linear probing, or adds a palette entry and a slot for it. The search
// needs at least one empty slot to end, which the growth rule below guarantees.
std::uint32_t Tilemap::PaletteIndexSlow(TileBase* tile, int id) {
    auto home = PaletteHome;
    if (!m_paletteSlots.empty()) {
        const size_t mask = m_paletteSlots.size() - 1;
        for (size_t i = home(tile, mask);; i = (i + 1) & mask) {
            PaletteSlot& slot = m_paletteSlots[i];
            if (slot.tile == tile) {
                if (slot.id == id) return slot.index;
                // A destroyed tile's entry under the same address: the new tile gets its own index.
                slot.id = id;
                // The old palette entry stays in place, so cells that hold the dead tile's index
                // still read as empty instead of showing the new tile.
                slot.index = static_cast<std::uint32_t>(m_palette.size());
                m_palette.emplace_back(tile);
                return slot.index;
            }
            // An empty slot proves the tile absent, because entries are never removed one by one.
            if (!slot.tile) break;
        }
    }
    // The first tile grows the table from 1 slot to 64; the 33rd, with 33 * 2 = 66 > 64, grows it
    // to 128. Sizes stay powers of two, as the mask requires.
    if ((m_paletteSlotsUsed + 1) * 2 > m_paletteSlots.size()) {  // at most half full: probes stay short
        std::vector<PaletteSlot> old(std::max<size_t>(64, m_paletteSlots.size() * 2));
        old.swap(m_paletteSlots);
        const size_t mask = m_paletteSlots.size() - 1;
        for (const PaletteSlot& slot : old) {
            if (!slot.tile) continue;
            // The home slot depends on the mask, so each entry must be placed anew after growth;
            // copying slots by position would make them unfindable.
            size_t i = home(slot.tile, mask);
            while (m_paletteSlots[i].tile) i = (i + 1) & mask;
            m_paletteSlots[i] = slot;
        }
    }
    const size_t mask = m_paletteSlots.size() - 1;
    size_t i = home(tile, mask);
    while (m_paletteSlots[i].tile) i = (i + 1) & mask;
    const auto index = static_cast<std::uint32_t>(m_palette.size());
    m_palette.emplace_back(tile);
    m_paletteSlots[i] = {tile, id, index};
    ++m_paletteSlotsUsed;
    return index;
}

namespace {
// Maps a chunk position to its cache slot by its low bits: chunk (33, 5) goes to (1 << 5) | 1 =
// 33. Chunks 32 apart in x, 4 apart in y or on another z share a slot, so callers must compare the
// stored key.
template <class Recent>
Recent& RecentSlot(Recent* recent, int cx, int cy, int xBits, int yBits) {
    return recent[((cy & ((1 << yBits) - 1)) << xBits) | (cx & ((1 << xBits) - 1))];
}
}  // namespace

// Tries the last chunk, then the recent slot, then the map. A hit refreshes the caches, while a
// miss returns null and leaves them alone. The pointers survive a rehash because the map holds
// each chunk by unique_ptr.
inline Tilemap::Chunk* Tilemap::FindChunk(ChunkKey key) const {
    if (m_lastChunk && key == m_lastKey) return m_lastChunk;
    RecentChunk& recent = RecentSlot(m_recent, key.x, key.y, RecentXBits, RecentYBits);
    if (!recent.chunk || !(recent.key == key)) {
        auto it = m_chunks.find(key);
        if (it == m_chunks.end()) return nullptr;
        recent = {key, it->second.get()};
    }
    m_lastKey = key;
    m_lastChunk = recent.chunk;
    return m_lastChunk;
}

TileBase* Tilemap::TileAt(std::uint32_t index) const { return index ? m_palette[index].Get() : nullptr; }

// Handles what the inline SetTile can't: clearing a cell, a tile new to the palette, or a chunk
// other than the last one.
void Tilemap::SetTileSlow(Vector3Int p, TileBase* tile) {
    const std::uint32_t index = PaletteIndex(tile);
    const ChunkKey key{ChunkOf(p.x), ChunkOf(p.y), p.z};
    Chunk* chunk = FindChunk(key);
    if (!chunk) {
        // Clearing a cell in a chunk that doesn't exist changes nothing, so no chunk is allocated
        // for it.
        if (index == 0) return;
        auto made = std::make_unique<Chunk>();
        chunk = made.get();
        m_chunks.emplace(key, std::move(made));
        m_lastKey = key;
        m_lastChunk = chunk;
        RecentSlot(m_recent, key.x, key.y, RecentXBits, RecentYBits) = {key, chunk};
    }
    std::uint32_t& cell = chunk->cells[CellSlot(p.x, p.y)];
    // Adds 1 when an empty cell is filled, takes 1 off when a filled one is cleared, and adds 0
    // when one tile replaces another. It must run before the cell is overwritten.
    chunk->used += (index != 0) - (cell != 0);
    cell = index;
}

TileBase* Tilemap::GetTile(Vector3Int p) const {
    const Chunk* chunk = FindChunk({ChunkOf(p.x), ChunkOf(p.y), p.z});
    return chunk ? TileAt(chunk->cells[CellSlot(p.x, p.y)]) : nullptr;
}

void Tilemap::SetTiles(std::span<const Vector3Int> positions, std::span<TileBase* const> tiles) {
    // Checked before the first write, so a mismatch leaves the tilemap unchanged. If a position
    // occurs twice, the later tile wins.
    if (positions.size() != tiles.size())
        throw Error("Tilemap '" + (GetGameObject() ? GetGameObject()->GetName() : std::string()) +
                    "': SetTiles got " + std::to_string(positions.size()) + " positions and " +
                    std::to_string(tiles.size()) + " tiles");
    for (size_t i = 0; i < positions.size(); ++i) SetTile(positions[i], tiles[i]);
}

std::vector<TileBase*> Tilemap::GetTilesBlock(BoundsInt b) const {
    if (b.size.x <= 0 || b.size.y <= 0 || b.size.z <= 0) return {};
    const long long count = static_cast<long long>(b.size.x) * b.size.y * b.size.z;
    if (count > (64ll << 20)) throw Error("Tilemap.GetTilesBlock: a box of " + std::to_string(count) + " cells is too large");
    std::vector<TileBase*> out;
    out.reserve(static_cast<size_t>(count));
    // Empty cells are stored as null, so positions stay computable: in a 3 x 2 x 1 box, the cell
    // at offset (1, 1, 0) is element 1 + 1 * 3 = 4.
    for (int z = b.zMin(); z < b.zMax(); ++z)
        for (int y = b.yMin(); y < b.yMax(); ++y)
            for (int x = b.xMin(); x < b.xMax(); ++x) out.push_back(GetTile({x, y, z}));
    return out;
}

void Tilemap::ClearAllTiles() {
    m_chunks.clear();
    m_palette.assign(1, Ref<TileBase>());
    std::fill(m_paletteSlots.begin(), m_paletteSlots.end(), PaletteSlot{});
    m_paletteSlotsUsed = 0;
    ++m_paletteOwner;  // the tiles' remembered indices of the old palette stop answering
    // The cached pointers refer to chunks just freed. m_lastKey can keep its value, as it counts
    // only while m_lastChunk is set.
    m_lastChunk = nullptr;
    std::fill(std::begin(m_recent), std::end(m_recent), RecentChunk{});
}

// Resolves each index instead of adding up the chunks' used counts, because those still include
// cells whose tile has been destroyed.
int Tilemap::GetUsedTilesCount() const {
    int n = 0;
    for (auto& [key, chunk] : m_chunks) {
        for (std::uint32_t c : chunk->cells)
            if (TileAt(c)) ++n;
    }
    return n;
}

BoundsInt Tilemap::GetCellBounds() const {
    constexpr int Max = std::numeric_limits<int>::max(), Min = std::numeric_limits<int>::min();
    Vector3Int mn{Max, Max, Max}, mx{Min, Min, Min};
    bool any = false;
    for (auto& [key, chunk] : m_chunks) {
        if (chunk->used == 0) continue;
        for (int s = 0; s < ChunkSize * ChunkSize; ++s) {
            if (!TileAt(chunk->cells[s])) continue;
            // Rebuilds the cell position from chunk and slot: in chunk x = -1, slot 33 is column 1
            // of row 1, so x = -32 + 1 = -31.
            const int x = key.x * ChunkSize + (s & Mask), y = key.y * ChunkSize + (s >> ChunkBits);
            mn = {std::min(mn.x, x), std::min(mn.y, y), std::min(mn.z, key.z)};
            mx = {std::max(mx.x, x), std::max(mx.y, y), std::max(mx.z, key.z)};
            any = true;
        }
    }
    if (!any) return {};
    // The maximum is the last used cell itself, hence the 1 added on each axis: cells 2 to 4 give
    // a size of 3.
    return BoundsInt(mn, mx - mn + Vector3Int{1, 1, 1});
}

Vector3 Tilemap::CellToLocal(Vector3Int p) const {
    const Grid* g = GetLayoutGrid();
    return g ? g->CellToLocal(p) : static_cast<Vector3>(p);
}

Vector3 Tilemap::GetCellCenterLocal(Vector3Int p) const {
    const Grid* g = GetLayoutGrid();
    return g ? g->GetCellCenterLocal(p) : static_cast<Vector3>(p);
}

Vector3Int Tilemap::LocalToCell(Vector3 local) const {
    const Grid* g = GetLayoutGrid();
    return g ? g->LocalToCell(local) : Vector3Int::FloorToInt(local);
}

// The grid supplies only the layout; the result counts as local to this tilemap and goes through
// its own transform, not the grid's.
Vector3 Tilemap::CellToWorld(Vector3Int p) const { return GetTransform()->TransformPoint(CellToLocal(p)); }

Vector3 Tilemap::GetCellCenterWorld(Vector3Int p) const {
    return GetTransform()->TransformPoint(GetCellCenterLocal(p));
}

Vector3Int Tilemap::WorldToCell(Vector3 world) const {
    return LocalToCell(GetTransform()->InverseTransformPoint(world));
}

ENGINE_REGISTER(Tilemap) {
    lua::Class<Tilemap>("engine.Tilemaps.Tilemap").Base<Behaviour>()
        .Property("layoutGrid", &Tilemap::GetLayoutGrid)
        .Property("cellBounds", &Tilemap::GetCellBounds)
        .Method("SetTile", &Tilemap::SetTile)
        .Method("GetTile", &Tilemap::GetTile)
        .Method("HasTile", &Tilemap::HasTile)
        .Method("SetTiles", [](Tilemap& t, const std::vector<Vector3Int>& cells, const std::vector<TileBase*>& tiles) {
            t.SetTiles(cells, tiles);
        })
        .Method("GetTilesBlock", &Tilemap::GetTilesBlock)
        .Method("ClearAllTiles", &Tilemap::ClearAllTiles)
        .Method("GetUsedTilesCount", &Tilemap::GetUsedTilesCount)
        .Method("GetCellCenterLocal", &Tilemap::GetCellCenterLocal)
        .Method("GetCellCenterWorld", &Tilemap::GetCellCenterWorld)
        .Method("CellToLocal", &Tilemap::CellToLocal)
        .Method("CellToWorld", &Tilemap::CellToWorld)
        .Method("LocalToCell", &Tilemap::LocalToCell)
        .Method("WorldToCell", &Tilemap::WorldToCell);
}

}  // namespace engine
