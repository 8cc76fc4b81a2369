#pragma once
// One cell of the home city's map-cell grid: its warmth, how well it passes warmth on, whether it
// is locked (a heat point), its tile tags, the tile resource governing movement over it and its
// safety. The setters change only this record. Main thread only.
#include <memory>

#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MCSafety.h"
#include "XGame/Scene_Home/MapCell/MapCellEdits.h"

namespace VIror {

class MapCell {
public:
    MapCell(int cellX, int cellY, float t, float fac) : x(cellX), y(cellY), degree(t), factor(fac) {}

    int x, y;
    float degree;
    float factor;
    bool bLockDegree = false;
    int TilemapTag = 0;
    std::shared_ptr<MainSceneMgr::TileRes> MovableTileRes;
    std::shared_ptr<MCSafety> Safety = std::make_shared<MCSafety>();

    // Ignored while the cell is locked.
    void SetDegree(float t) {
        if (!bLockDegree) degree = t;
        MapCellEdits::NoteAll();
    }
    void AttachTilemapTag(int tilemapTag) { TilemapTag |= tilemapTag; }
    void DetachTilemapTag(int tilemapTag) { TilemapTag &= ~tilemapTag; }
    float GetMapCellSafety() { return Safety->GetCurrentValue(degree); }
    // Tells the movement caches that this cell changed (C++ that writes MovableTileRes or Safety
    // directly calls it; the script properties do).
    void NoteEdit() const { MapCellEdits::NoteCell({x, y, 0}); }
    // One CPU spreading step from a neighbour (the GPU step does not use it).
    void heatConduction(const MapCell& neiMC, float weight) {
        if (!bLockDegree) degree += neiMC.degree * weight * neiMC.factor;
        MapCellEdits::NoteAll();
    }
};

}  // namespace VIror
