#pragma once
// The home-city seeker of non-player figures: a cell costs its tile's move weight combined with a
// weight picked by the cell's safety from a table the scripts supply, and the wrapper estimates
// how long a walk takes without moving anything. Main thread only.
#include <memory>
#include <vector>

#include "XGame/Actor/NormalASeekerWarpper.h"
#include "engine/tween/Ease.h"

namespace VIror {

class NpcMoveWeightASeekerWarpper : public NormalASeekerWarpper {
public:
    using WeightList = std::shared_ptr<std::vector<engine::Vector3>>;

    explicit NpcMoveWeightASeekerWarpper(TilemapScene* scene);

    // The safety table, held by reference so in-place edits reach the next search: entry
    // (low, high, weight) applies to a safety s with low < s <= high; the first that applies wins.
    // Null switches the safety weight off.
    void SetWeightList(WeightList wl) { weightList = std::move(wl); }
    const WeightList& GetWeightList() const { return weightList; }

    // 1 without a movable tile (or off the home city); else tile and safety weights combined by
    // sign: a zero gives the other, two positives the larger, two negatives the smaller, mixed
    // signs the negative one.
    int CheckWeight(const ByteArray& blockData, int index) override;
    static int CombineWeights(int tile, int safety);

    // Seconds to walk from sPos to ePos (grid-local points): 0 for equal points, -1 when no path
    // exists even with blocking off, +infinity when a segment cannot be walked at a positive speed.
    float CalAppointPathDuration(engine::Vector3 sPos, engine::Vector3 ePos, float movespeed, float roadspeed,
                                 float dynmicBlockspeed, float threshold, float duration, engine::EaseType easeType);
    // Seconds to walk the points from sPos.
    float CalPathDuration(engine::Vector3 sPos, const std::vector<engine::Vector3>& pathPosList, float movespeed,
                          float roadspeed, float dynmicBlockspeed, float threshold, float duration,
                          engine::EaseType easeType) const;

private:
    std::vector<engine::Vector3Int> resultCellList;
    std::vector<engine::Vector3> resultMapPosList;
    WeightList weightList;
};

}  // namespace VIror
