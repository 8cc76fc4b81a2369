#include "XGame/Actor/NpcMoveWeightASeekerWarpper.h"

#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/TilemapScene.h"
#include "XGame/Actor/detail/HomeCell.h"
#include "XGame/Actor/detail/WalkTime.h"
#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "engine/lua/Register.h"

namespace VIror {

NpcMoveWeightASeekerWarpper::NpcMoveWeightASeekerWarpper(TilemapScene* scene) : NormalASeekerWarpper(scene) {
    if (_seeker) _seeker->SetWeight(true, [this](const ByteArray& data, int index) { return CheckWeight(data, index); });
}

int NpcMoveWeightASeekerWarpper::CombineWeights(int tile, int safety) {
    if (tile == 0) return safety;
    if (safety == 0) return tile;
    if (tile > 0 && safety > 0) return tile > safety ? tile : safety;
    if (tile < 0 && safety < 0) return tile < safety ? tile : safety;
    return tile < 0 ? tile : safety;
}

int NpcMoveWeightASeekerWarpper::CheckWeight(const ByteArray&, int index) {
    MapCell* mc = detail::HomeMapCell(_scene.Get(), CellOfIndex(index));
    if (!mc) return 1;
    const std::optional<int> tile = detail::TileMoveWeight(mc->MovableTileRes.get());
    if (!tile) return 1;
    int safety = 0;
    if (weightList) {
        const float s = mc->GetMapCellSafety();
        for (const engine::Vector3& e : *weightList) {
            if (e.x < s && s <= e.y) {
                safety = detail::WeightFromFloat(e.z);
                break;
            }
        }
    }
    return CombineWeights(*tile, safety);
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
