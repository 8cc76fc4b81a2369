/*
 * Supplies the path search with cell weights from a lazily filled array and estimates walking
 * times from the resulting paths. The constructor hands the seeker a callback into Weight, which
 * falls to RefreshedWeight when the shared-data epoch has moved or an entry is Unknown. That
 * compares the safety table and tile resources with their kept copies, then applies the map-cell
 * edit journal, and only then reads or fills the entry. A duration request searches, merges the
 * cells into points and passes them to the walk-time helper.
 */
#include "XGame/Actor/NpcMoveWeightASeekerWarpper.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/TilemapScene.h"
#include "XGame/Actor/detail/HomeCell.h"
#include "XGame/Actor/detail/WalkTime.h"
#include "XGame/Scene_Home/MainScene.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellEdits.h"
#include "engine/lua/Register.h"

namespace VIror {

NpcMoveWeightASeekerWarpper::NpcMoveWeightASeekerWarpper(TilemapScene* scene) : NormalASeekerWarpper(scene) {
    // The callback captures this as a plain pointer, so the seeker must not run it once the
    // wrapper is destroyed.
    if (_seeker) _seeker->SetWeight(true, [this](const ByteArray&, int index) { return Weight(index); });
}

// INT_MIN, the blocking weight, survives every pairing: it is the smaller of two negatives and
// wins over zero or a positive. Otherwise 3 and 5 give 5, -2 and -7 give -7, and 4 and -1 give -1.
int NpcMoveWeightASeekerWarpper::CombineWeights(int tile, int safety) {
    if (tile == 0) return safety;
    if (safety == 0) return tile;
    if (tile > 0 && safety > 0) return tile > safety ? tile : safety;
    if (tile < 0 && safety < 0) return tile < safety ? tile : safety;
    return tile < 0 ? tile : safety;
}

int NpcMoveWeightASeekerWarpper::CellWeight(int index) {
    MapCell* mc = detail::HomeMapCell(_home.Get(), CellOfIndex(index));
    if (!mc) return 1;
    const std::optional<int> tile = detail::TileMoveWeight(mc->MovableTileRes.get());
    // Recorded even when the resource holds no move weight, so that TilesAsSeen notices if its
    // float list later grows to include one.
    if (mc->MovableTileRes) SeeTile(mc->MovableTileRes);
    // Returns before the safety table is consulted: a cell without a tile weight costs 1 whatever
    // its safety.
    if (!tile) return 1;
    int safety = 0;
    if (weightList) {
        const float s = mc->GetMapCellSafety();
        for (const engine::Vector3& e : *weightList) {
            // With entries (0, 10, 2) and (10, 20, 5), a safety of 10 takes weight 2 and a safety
            // of 0 matches neither, leaving the tile weight alone.
            if (e.x < s && s <= e.y) {
                safety = detail::WeightFromFloat(e.z);
                break;
            }
        }
    }
    return CombineWeights(*tile, safety);
}

bool NpcMoveWeightASeekerWarpper::TableAsSeen() const {
    const std::vector<engine::Vector3>* table = weightList.get();
    const size_t n = table ? table->size() : 0;
    // Comparing bytes lets an unchanged NaN count as equal, where a float comparison would drop
    // the array at each check. The n == 0 test keeps null pointers out of memcmp.
    return n == _tableSeen.size() &&
           (n == 0 || std::memcmp(table->data(), _tableSeen.data(), n * sizeof(engine::Vector3)) == 0);
}

bool NpcMoveWeightASeekerWarpper::TilesAsSeen() const {
    const int at = GameContext::TileResFloatConfig_MoveWeigh;
    // A moved slot makes the stored bits incomparable, so it counts as a change even if no list
    // was edited.
    if (at != _moveWeighSeen) return false;
    for (const TileSeen& t : _tilesSeen) {
        const std::vector<float>& f = t.res->fConfig;
        const bool has = at >= 0 && static_cast<size_t>(at) < f.size();
        if (has != t.has || (has && std::bit_cast<std::uint32_t>(f[static_cast<size_t>(at)]) != t.bits)) return false;
    }
    return true;
}

int NpcMoveWeightASeekerWarpper::RefreshedWeight(int index) {
    const std::uint64_t epoch = engine::SharedDataEpoch();
    if (epoch != _checkedAt) {
        _checkedAt = epoch;
        if (!TableAsSeen() || !TilesAsSeen()) Reseen();
        // Needed even after Reseen, which empties entries but leaves the array's size, start,
        // width and journal position to this call.
        TakeEdits();
    }
    // A negative index becomes a huge size_t, so it also lands here and is answered without
    // touching the array.
    if (static_cast<size_t>(index) >= _cells) return CellWeight(index);
    int& entry = _weights[static_cast<size_t>(index)];
    if (entry == Unknown) entry = CellWeight(index);
    return entry;
}

void NpcMoveWeightASeekerWarpper::TakeEdits() {
    const MapCellEdits::Journal& journal = MapCellEdits::journal;
    const SceneBlock* block = _sceneBlock.get();
    const engine::Vector3Int start = block ? block->GetStartPosition() : engine::Vector3Int{};
    const engine::Vector3Int size = block ? block->GetSize() : engine::Vector3Int{};
    const ByteArray* layer = block ? &block->GetBlockData() : nullptr;
    size_t cells = 0;
    if (layer && *layer && size.x > 0 && size.y > 0)
        cells = std::min(static_cast<size_t>(size.x) * static_cast<size_t>(size.y), (*layer)->size());
    // Start and width matter as well as the count, since they decide which cell an index means: in
    // a 4 by 6 block index 5 is offset (1,1), in a 6 by 4 block it is (5,0).
    if (_cells != cells || _weightsStart != start || _weightsWidth != size.x) {
        _weights = std::make_unique_for_overwrite<int[]>(cells);
        // Must be set before ForgetWeights, which fills _cells entries; the new array is
        // uninitialised until then.
        _cells = cells;
        _weightsStart = start;
        _weightsWidth = size.x;
        ForgetWeights();
    } else if (_weightsAt < journal.lastWhole || journal.count - _weightsAt > MapCellEdits::Kept) {
        ForgetWeights();
    } else {
        for (std::uint64_t n = _weightsAt; n < journal.count; ++n) {
            const engine::Vector3Int c = journal.cells[n % MapCellEdits::Kept];
            // 64-bit differences keep distant coordinates from wrapping into the block's range.
            const int64_t dx = int64_t{c.x} - start.x, dy = int64_t{c.y} - start.y;
            if (dx < 0 || dy < 0 || dx >= size.x || dy >= size.y) continue;
            const size_t i = static_cast<size_t>(dx + dy * size.x);
            // The layer may be shorter than width times height, so a cell inside the rectangle can
            // still lack an entry. At width 10, offset (3,2) gives index 23.
            if (i < cells) _weights[i] = Unknown;
        }
    }
    _weightsAt = journal.count;
}

void NpcMoveWeightASeekerWarpper::ForgetWeights() {
    // No entry rests on any resource seen so far.
    _tilesSeen.clear();
    // Must be cleared along with the list; otherwise SeeTile would return early for this resource
    // and its later changes would go unnoticed.
    _lastTileSeen = nullptr;
    std::fill_n(_weights.get(), _cells, Unknown);
}

void NpcMoveWeightASeekerWarpper::Reseen() {
    ForgetWeights();
    // SeeTile reads this slot, so it is updated while the list is empty and all records refer to
    // the same slot.
    _moveWeighSeen = GameContext::TileResFloatConfig_MoveWeigh;
    if (weightList)
        _tableSeen.assign(weightList->begin(), weightList->end());
    else
        _tableSeen.clear();
}

// Requires a non-null res. The last-seen shortcut spares the list scan when consecutive cells
// share a resource, and its raw pointer stays valid because _tilesSeen owns a reference.
void NpcMoveWeightASeekerWarpper::SeeTile(const std::shared_ptr<MainSceneMgr::TileRes>& res) {
    if (res.get() == _lastTileSeen) return;
    _lastTileSeen = res.get();
    for (const TileSeen& t : _tilesSeen)
        if (t.res == res) return;
    const int at = _moveWeighSeen;
    const bool has = at >= 0 && static_cast<size_t>(at) < res->fConfig.size();
    _tilesSeen.push_back({res, has, has ? std::bit_cast<std::uint32_t>(res->fConfig[static_cast<size_t>(at)]) : 0u});
}

float NpcMoveWeightASeekerWarpper::CalPathDuration(engine::Vector3 sPos, const std::vector<engine::Vector3>& pathPosList,
                                                   float movespeed, float roadspeed, float dynmicBlockspeed,
                                                   float threshold, float duration, engine::EaseType easeType) const {
    return detail::WalkDuration(_scene.Get(), _sceneBlock.get(), sPos, pathPosList,
                                {movespeed, roadspeed, dynmicBlockspeed, threshold, duration, easeType});
}

float NpcMoveWeightASeekerWarpper::CalAppointPathDuration(engine::Vector3 sPos, engine::Vector3 ePos, float movespeed,
                                                          float roadspeed, float dynmicBlockspeed, float threshold,
                                                          float duration, engine::EaseType easeType) {
    const engine::Vector3Int from = CellOf(sPos), to = CellOf(ePos);
    resultCellList.clear();
    resultMapPosList.clear();
    if (from == to) {
        // The limit is on the squared length, so points less than about 0.00001 apart count as
        // equal.
        if ((ePos - sPos).SqrMagnitude() < 9.9999994e-11f) return 0.0f;
        resultMapPosList.push_back(sPos);
        resultMapPosList.push_back(ePos);
    } else {
        // Without a seeker the first search logs its refusal; the retry is not tried.
        if (!Search(from, to, resultCellList) && (!_seeker || !SearchIgnoringBlock(from, to, resultCellList)))
            return -1.0f;
        MergeCellList(sPos, ePos, resultCellList, resultMapPosList);
    }
    return CalPathDuration(sPos, resultMapPosList, movespeed, roadspeed, dynmicBlockspeed, threshold, duration, easeType);
}


ENGINE_REGISTER(NpcMoveWeightASeekerWarpper) {
    using W = NpcMoveWeightASeekerWarpper;
    engine::lua::Class<W>("VIror.NpcMoveWeightASeekerWarpper")
        .Base<NormalASeekerWarpper>()
        .Constructor<TilemapScene*>()
        .Method("SetWeightList", &W::SetWeightList)
        .Method("CalAppointPathDuration", &W::CalAppointPathDuration);
}

}  // namespace VIror
