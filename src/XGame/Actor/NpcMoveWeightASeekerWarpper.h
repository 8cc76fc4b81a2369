#pragma once
// The home-city seeker of non-player figures: a cell costs its tile's move weight combined with a
// weight picked by the cell's safety from a table the scripts supply, and the wrapper estimates
// how long a walk takes without moving anything. Main thread only.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Core/GameContext.h"
#include "XGame/Actor/NormalASeekerWarpper.h"
#include "XGame/Scene_Home/MainSceneMgr.h"
#include "XGame/Scene_Home/MapCell/MapCellEdits.h"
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
    // signs the negative one. The weights of the block's cells are kept in a flat array: a cell's
    // entry is taken from its map cell when first asked after an edit that may have changed it (see
    // MapCellEdits), after a change of the safety table, or after a change of the move weight of a
    // tile resource an entry was made from. Those last two are compared on every call here and
    // once per search call in the seeker's weight, where no script runs between two cells.
    int CheckWeight(const ByteArray&, int index) final {
        Validate();
        return CachedWeight(index);
    }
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
    // The weight the seeker asks for: the entries are checked once per Find or FindNext call.
    int SearchWeight(int index) {
        const std::uint64_t call = AstartFinder::RunningCall();
        if (call == 0 || call != _validCall) [[unlikely]] {
            Validate();
            _validCall = call;
        }
        return CachedWeight(index);
    }
    // The cell's entry when current; else the journal's edits are taken first (RefreshedWeight).
    int CachedWeight(int index) {
        if (_weightsAt == MapCellEdits::journal.count && static_cast<size_t>(index) < _weights.size()) [[likely]] {
            const Slot slot = _weights[static_cast<size_t>(index)];
            if (slot.stamp == _stamp) [[likely]]
                return slot.weight;
        }
        return RefreshedWeight(index);
    }
    // Every entry stops being current when the safety table or the move weight of a tile resource
    // seen since the entries were last all dropped differs from what the entries were made with.
    void Validate() {
        if (!TableAsSeen() || !TilesAsSeen()) [[unlikely]]
            Reseen();
    }
    // Whether the safety table holds, bit for bit, what the flat array was built with (no table
    // counts as an empty one: neither gives any cell a safety weight).
    bool TableAsSeen() const {
        const std::vector<engine::Vector3>* table = weightList.get();
        const size_t n = table ? table->size() : 0;
        if (n != _tableSeen.size()) return false;
        const engine::Vector3* a = n ? table->data() : nullptr;
        const engine::Vector3* b = _tableSeen.data();
        for (size_t k = 0; k < n; ++k)
            if (std::memcmp(a + k, b + k, sizeof(engine::Vector3)) != 0) return false;
        return true;
    }
    // Whether every tile resource seen still holds, bit for bit, the move weight it held then, in the
    // same slot of its float list.
    bool TilesAsSeen() const {
        const int at = GameContext::TileResFloatConfig_MoveWeigh;
        if (at != _moveWeighSeen) return false;
        for (const TileSeen& t : _tilesSeen) {
            const std::vector<float>& f = t.res->fConfig;
            const bool has = at >= 0 && static_cast<size_t>(at) < f.size();
            if (has != t.has || (has && std::bit_cast<std::uint32_t>(f[static_cast<size_t>(at)]) != t.bits)) return false;
        }
        return true;
    }
    // Drops every entry and takes the table's and the resources' state as the new one.
    void Reseen();
    // Keeps the move weight of a resource an entry is made from.
    void SeeTile(const std::shared_ptr<MainSceneMgr::TileRes>& res);
    // Takes the edits since the last call (the cells they name, or every cell), then answers the
    // cell's weight, taking it from its map cell when its entry is not current.
    int RefreshedWeight(int index);
    // Every entry stops being current.
    void ForgetWeights();

    struct Slot {
        int weight = 0;
        std::uint32_t stamp = 0;  // current when equal to _stamp
    };

    std::vector<engine::Vector3Int> resultCellList;
    std::vector<engine::Vector3> resultMapPosList;
    WeightList weightList;
    // The flat weights, by block index, for the block's first min(width * height, layer size)
    // cells, as of edit count _weightsAt, the block's start and width, and the table _tableSeen.
    std::vector<Slot> _weights;
    std::uint32_t _stamp = 1;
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
    std::uint64_t _validCall = 0;  // the search call the entries were last checked in
};

}  // namespace VIror
