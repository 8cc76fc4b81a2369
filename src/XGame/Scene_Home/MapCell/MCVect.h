#pragma once
// The map-cell record shared by the CPU copy and the compute buffers, and the change-list entries.
// Records are packed, 20 bytes each, record i belonging to grid cell (i mod 320, i div 320).
#include <cstdint>

namespace VIror {

struct MCVect {
    float elem = 0;      // warmth
    float factor = 0;    // transmit factor
    int32_t bLock = 1;   // 1 for a heat point
    int32_t bFog = 1;    // 1 clear, -1 fogged; 2 / -2 in the step that changed the state
    int32_t sEnum = 0;   // snow class; negative in the step that changed it
};
static_assert(sizeof(MCVect) == 20, "MCVect is a 20-byte GPU record");

struct ChangedMCFog {
    int32_t index = -1;
    int32_t bFog = 0;
};

struct ChangedMCSnow {
    int32_t index = -1;
    int32_t snowTileIndex = 0;
};

namespace MapCellGrid {
constexpr int Side = 320;
constexpr int Count = Side * Side;
constexpr int ThreadsPerGroup = 16;
constexpr int Groups = Side / ThreadsPerGroup;
// The snow class of a record at or above no threshold (and of every record with no classes).
constexpr int32_t NoSnowClass = 9999999;
constexpr int SnowThresholds = 9;
}  // namespace MapCellGrid

}  // namespace VIror
