#pragma once
// The home-city seeker of non-player figures: a cell costs its tile's move weight combined with a
// weight picked by the cell's safety from a table the scripts supply, and the wrapper estimates
// how long a walk takes without moving anything. Main thread only.
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "VIror/Core/GameContext.h"
#include "XGame/Actor/NormalASeekerWarpper.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "engine/base/SharedDataEpoch.h"
#include "engine/tween/Ease.h"

namespace VIror {

class NpcMoveWeightASeekerWarpper : public NormalASeekerWarpper {
public:
    using WeightList = std::shared_ptr<std::vector<engine::Vector3>>;

    explicit NpcMoveWeightASeekerWarpper(TilemapScene* scene);

    // The safety table, held by reference so in-place edits reach the next search: entry
    // (low, high, weight) applies to a safety s with low < s <= high; the first that applies wins.
    // Null switches the safety weight off.
    void SetWeightList(WeightList wl) {
        weightList = std::move(wl);
        _checkedAt = 0;
    }
    const WeightList& GetWeightList() const { return weightList; }

    // 1 without a movable tile (or off the home city); else tile and safety weights combined by
    // sign: a zero gives the other, two positives the larger, two negatives the smaller, mixed
    // signs the negative one. The weights of the block's cells are kept in a flat array: a cell's
    // entry is taken from its map cell when first asked after an edit that may have changed it (see
    // MapCellEdits), after a change of the safety table, or after a change of the move weight of a
    // tile resource an entry was made from. All that is checked only when engine::SharedDataEpoch
    // has moved since the last check: map-cell edits move it, and so does every call from a script.
    // C++ that edits a tile resource's float list or the safety table in place calls
    // engine::NoteSharedDataWrite().
    int CheckWeight(const ByteArray&, int index) final { return Weight(index); }
    static int CombineWeights(int tile, int safety);

    // Seconds to walk from sPos to ePos (grid-local points): 0 for equal points, -1 when no path
    // exists even with blocking off, +infinity when a segment cannot be walked at a positive speed.
    float CalAppointPathDuration(engine::Vector3 sPos, engine::Vector3 ePos, float movespeed, float roadspeed,
                                 float dynmicBlockspeed, float threshold, float duration, engine::EaseType easeType);
    // Seconds to walk the points from sPos.
    float CalPathDuration(engine::Vector3 sPos, const std::vector<engine::Vector3>& pathPosList, float movespeed,
                          float roadspeed, float dynmicBlockspeed, float threshold, float duration,
                          engine::EaseType easeType) const;

protected:
    // The weight of the cell at a block index read from its map cell: what the flat array holds.
    int CellWeight(int index);

private:
    // An entry not current. No weight takes this value (weights are 1 or come from floats, and no
    // float lies between INT_MIN and INT_MIN + 128); a cell whose weight did would only be read
    // again from its map cell at each call.
    static constexpr int Unknown = INT_MIN + 1;

    // The cell's entry when nothing has changed since the entries were last checked and the entry
    // is current; else RefreshedWeight.
    int Weight(int index) {
        if (engine::SharedDataEpoch() == _checkedAt && static_cast<size_t>(index) < _cells) [[likely]] {
            const int weight = _weights[static_cast<size_t>(index)];
            if (weight != Unknown) [[likely]]
                return weight;
        }
        return RefreshedWeight(index);
    }
    // Whether the safety table holds, bit for bit, what the flat array was built with (no table
    // counts as an empty one: neither gives any cell a safety weight).
    bool TableAsSeen() const;
    // Whether every tile resource seen still holds, bit for bit, the move weight it held then, in the
    // same slot of its float list.
    bool TilesAsSeen() const;
    // Drops every entry and takes the table's and the resources' state as the new one.
    void Reseen();
    // Keeps the move weight of a resource an entry is made from.
    void SeeTile(const std::shared_ptr<MainSceneMgr::TileRes>& res);
    // When the shared-data epoch moved: drops every entry if the table or a resource seen changed,
    // else the entries of the cells edited since (or every entry). Then answers the cell's weight,
    // taking it from its map cell when its entry is not current.
    int RefreshedWeight(int index);
    // Drops the entries the map-cell edits since the last call may have changed.
    void TakeEdits();
    // Every entry stops being current.
    void ForgetWeights();

    std::vector<engine::Vector3Int> resultCellList;
    std::vector<engine::Vector3> resultMapPosList;
    WeightList weightList;
    // The flat weights (or Unknown), by block index, for the block's first min(width * height,
    // layer size) cells, as of map-cell edit count _weightsAt, the block's start and width, and the
    // table _tableSeen.
    std::unique_ptr<int[]> _weights;
    size_t _cells = 0;
    std::uint64_t _weightsAt = 0;
    engine::Vector3Int _weightsStart;
    int _weightsWidth = 0;
    std::vector<engine::Vector3> _tableSeen;
    // The tile resources the entries were made from, since they were last all dropped, with their
    // move weights then (held, so that a freed resource's address is never compared), read from
    // slot _moveWeighSeen of their float lists.
    struct TileSeen {
        std::shared_ptr<MainSceneMgr::TileRes> res;
        bool has;
        std::uint32_t bits;
    };
    std::vector<TileSeen> _tilesSeen;
    int _moveWeighSeen = GameContext::TileResFloatConfig_MoveWeigh;
    const MainSceneMgr::TileRes* _lastTileSeen = nullptr;
    std::uint64_t _checkedAt = 0;  // the shared-data epoch everything above was last checked at
};

}  // namespace VIror
