#pragma once
// The record of edits that can change what movement reads of the home city's map cells (warmth and
// so safety, movable tile resources, the safety coefficients, the grid itself), so that caches of
// cell weights can tell cheaply whether they still hold. Every edit advances `count`; an edit of one
// cell also leaves its absolute cell among the last `Kept` entries, while an edit that may touch any
// cell sets `lastWhole`. The map-cell manager's edits and copy-backs and the setters of MapCell and
// MCSafety (every script write of them among them) note themselves; C++ code that writes a map
// cell's public fields directly calls NoteAll (or NoteCell) afterwards. Tile resources' float lists
// are not journaled: the caches compare what they read of them. Every edit also moves the shared-data
// epoch on, so a cache that checks nothing while the epoch stands sees every edit. Main thread only.
#include <array>
#include <cstdint>

#include "engine/base/SharedDataEpoch.h"
#include "engine/math/Vector.h"

namespace VIror::MapCellEdits {

inline constexpr std::uint64_t Kept = 64;

struct Journal {
    std::uint64_t count = 0;
    std::uint64_t lastWhole = 0;              // the count right after the last edit of any cell
    std::array<engine::Vector3Int, Kept> cells{};  // edit n (counted from 0) at n % Kept
};

extern Journal journal;

inline void NoteCell(engine::Vector3Int cell) {
    journal.cells[journal.count % Kept] = cell;
    ++journal.count;
    engine::NoteSharedDataWrite();
}

inline void NoteAll() {
    journal.lastWhole = ++journal.count;
    engine::NoteSharedDataWrite();
}

}  // namespace VIror::MapCellEdits
