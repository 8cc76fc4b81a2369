#pragma once
// The home city's seeker wrapper: a cell costs the move weight of the movable tile of its map cell
// (1 without one), and a cell path is walked through the walking lines of walkable scene objects.
// On a scene that is not the home city, or a cell without a map cell, every cell costs 1. Main
// thread only.
#include <vector>

#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"

namespace VIror {

class NormalASeekerWarpper : public ASeekerWarpper {
public:
    explicit NormalASeekerWarpper(TilemapScene* scene);

    int CheckWeight(const ByteArray& blockData, int index) override;
    // startPos, then the path's cells with every run over a walkable object replaced by the
    // object's walking line (oriented towards the run's exit), then endPos. The cells' z (their
    // weight) takes no part in finding the objects or in the cell distances.
    void MergeCellList(engine::Vector3 startPos, engine::Vector3 endPos,
                       const std::vector<engine::Vector3Int>& cellList,
                       std::vector<engine::Vector3>& outMapPosList) override;

protected:
    // The cell of a block index of this wrapper's block.
    engine::Vector3Int CellOfIndex(int index) const;

    std::vector<engine::Vector3> tempPointList;
};

}  // namespace VIror
