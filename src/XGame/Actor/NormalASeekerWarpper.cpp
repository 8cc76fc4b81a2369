/*
 * Prices cells for the path search and turns a found cell path into points to walk. A block index
 * is mapped back to a scene cell, whose weight comes from the home-cell helpers. The merge is one
 * forward pass in which i marks the start of a run over an object and j its end, so the output
 * keeps path order. tempPointList is scratch storage held by the wrapper, so merges on one wrapper
 * must not overlap.
 */
#include "XGame/Actor/NormalASeekerWarpper.h"

#include <algorithm>
#include <cmath>

#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "VIror/Scene/TilemapScene.h"
#include "XGame/Actor/detail/HomeCell.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {

engine::Vector3Int Flat(engine::Vector3Int c) { return {c.x, c.y, 0}; }

float CellDistance(engine::Vector3Int a, engine::Vector3Int b) {
    // Widened to double before subtracting, so coordinates far apart cannot overflow int.
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

float Dot(engine::Vector3 a, engine::Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

NormalASeekerWarpper::NormalASeekerWarpper(TilemapScene* scene) : ASeekerWarpper(scene) {}

engine::Vector3Int NormalASeekerWarpper::CellOfIndex(int index) const {
    return _sceneBlock ? _sceneBlock->GetPositionFromIndex(index) : engine::Vector3Int{};
}

int NormalASeekerWarpper::CheckWeight(const ByteArray&, int index) {
    return detail::HomeTileWeight(_scene.Get(), CellOfIndex(index));
}

void NormalASeekerWarpper::MergeCellList(engine::Vector3 startPos, engine::Vector3 endPos,
                                         const std::vector<engine::Vector3Int>& cellList,
                                         std::vector<engine::Vector3>& outMapPosList) {
    TilemapScene* scene = _scene.Get();
    outMapPosList.push_back(startPos);
    tempPointList.clear();
    const size_t n = cellList.size();
    size_t i = 0;
    while (i < n) {
        const engine::Vector3Int cell = Flat(cellList[i]);
        SceneObjectComp* obj = scene ? scene->GetWalkableObject(cell) : nullptr;
        if (!obj || !obj->GetWalkablePositionListInScene(tempPointList) || tempPointList.empty()) {
            // The end cells add no centre because startPos and endPos stand for them: plain cells
            // A, B, C give startPos, centre of B, endPos.
            if (i != 0 && i != n - 1) outMapPosList.push_back(CellCenter(cell));
            ++i;
            continue;
        }
        const engine::BoundsInt box = obj->GetCellBounds();
        size_t j = i;
        while (j + 1 < n && box.Contains(Flat(cellList[j + 1]))) ++j;
        const engine::Vector3Int last = Flat(cellList[j]);
        if (j == i) {
            outMapPosList.push_back(CellCenter(last));
            i = j + 1;
            continue;
        }
        const engine::Vector3 c = CellCenter(last);
        // If the line's front is nearer the exit cell, it is reversed; the branches below rely on
        // front being the entry side and back the exit side.
        if (engine::Vector3::Distance(tempPointList.front(), c) < engine::Vector3::Distance(tempPointList.back(), c))
            std::reverse(tempPointList.begin(), tempPointList.end());
        const engine::Vector3Int s = scene->LocalToCell(tempPointList.front());
        // Skips the line when reaching its start is farther than crossing the run: entry (0,0),
        // exit (2,0) and a line starting in cell (3,0) compare 2 < 3, so just the exit centre is
        // added.
        if (CellDistance(cell, last) < CellDistance(cell, s)) {
            outMapPosList.push_back(c);
        } else if (i == 0) {
            // The walk starts on the object, so points behind startPos are dropped. With startPos
            // at x = 2 and line points 0, 2, 4, the products are -4, 0, 4 and only 4 stays.
            const engine::Vector3 ahead = tempPointList.back() - startPos;
            for (const engine::Vector3& p : tempPointList)
                if (Dot(ahead, p - startPos) > 0) outMapPosList.push_back(p);
        } else if (j == n - 1) {
            const engine::Vector3 behind = endPos - tempPointList.front();
            for (const engine::Vector3& p : tempPointList)
                if (Dot(behind, endPos - p) > 0) outMapPosList.push_back(p);
        } else {
            outMapPosList.insert(outMapPosList.end(), tempPointList.begin(), tempPointList.end());
        }
        i = j + 1;
    }
    outMapPosList.push_back(endPos);
}


ENGINE_REGISTER(NormalASeekerWarpper) {
    engine::lua::Class<NormalASeekerWarpper>("VIror.NormalASeekerWarpper")
        .Base<ASeekerWarpper>()
        .Constructor<TilemapScene*>();
}

}  // namespace VIror
