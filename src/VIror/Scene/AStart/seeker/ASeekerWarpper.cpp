/*
 * Ties a byte grid, a path finder and a seeker together behind one cost function. Both
 * constructors end in MakeSeeker, which gives the seeker a callback into this object; Search and
 * SearchIgnoringBlock then run through that seeker, while IsBlock asks CheckWeight directly.
 * CellCenter and CellOf convert between cells and local points, and MergeCellList uses the first
 * of them to turn a found path into points.
 */
#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"

#include <cmath>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/lua/Register.h"

namespace VIror {

ASeekerWarpper::ASeekerWarpper(TilemapScene* scene)
    : _scene(scene),
      _sceneBlock(scene ? scene->GetSceneBlockShared() : nullptr),
      _finder(scene ? scene->GetAstartFinderShared() : nullptr) {
    MakeSeeker();
}

ASeekerWarpper::ASeekerWarpper(std::shared_ptr<SceneBlock> sceneBlock, std::shared_ptr<AstartFinder> finder)
    : _sceneBlock(std::move(sceneBlock)), _finder(std::move(finder)) {
    MakeSeeker();
}

TilemapScene* ASeekerWarpper::GetScene() const { return _scene.Get(); }

ASeekerWarpper::~ASeekerWarpper() {
    // The scripts may keep the seeker after the wrapper is gone: it then blocks every cell
    // instead of calling into a destroyed object.
    if (_seeker) _seeker->SetWeightFunc([](const ByteArray&, int) { return -1; });
}

void ASeekerWarpper::MakeSeeker() {
    // Leaves _seeker null without a block, a state that Search, SearchIgnoringBlock, the
    // destructor and the subclasses each test for.
    if (!_sceneBlock) return;
    _seeker = std::make_shared<ASeeker>(_finder, _sceneBlock->GetStartPosition());
    // The callback holds a bare this, which is why the destructor has to replace it. CheckWeight
    // is virtual and looked up at call time, so a subclass override takes effect although this
    // runs inside the base constructor.
    _seeker->SetWeightFunc([this](const ByteArray& data, int index) { return CheckWeight(data, index); });
}

bool ASeekerWarpper::IsBlock(engine::Vector3Int pos) {
    // The position is checked before it is turned into an index, so a cell outside the grid is
    // never mapped onto some other cell's byte.
    if (!_sceneBlock || !_sceneBlock->IsValid(pos)) return true;
    // Only a negative weight blocks. With the base CheckWeight, byte 0 gives -1 and blocks, while
    // byte 5 gives 0 and is free.
    return CheckWeight(_sceneBlock->GetBlockData(), _sceneBlock->GetIndexFromPosition(pos)) < 0;
}

int ASeekerWarpper::CheckWeight(const ByteArray& blockData, int index) {
    if (!blockData || index < 0 || static_cast<size_t>(index) >= blockData->size()) return -1;
    return (*blockData)[static_cast<size_t>(index)] == 0 ? -1 : 0;
}

engine::Vector3 ASeekerWarpper::CellCenter(engine::Vector3Int cell) const {
    if (TilemapScene* scene = _scene.Get()) return scene->CellToLocalCenter(cell);
    // Cell (3, 1) gives x = (3 - 1) * 0.5 = 1 and y = 4 * 0.25 + 0.25 = 1.25.
    const float x = static_cast<float>(cell.x), y = static_cast<float>(cell.y);
    return engine::Vector3((x - y) * 0.5f, (x + y) * 0.25f + 0.25f, 0.0f);
}

engine::Vector3Int ASeekerWarpper::CellOf(engine::Vector3 local) const {
    if (TilemapScene* scene = _scene.Get()) return scene->LocalToCell(local);
    // Inverse of CellCenter's arithmetic: (1, 1.25) gives floor(3.5) = 3 and floor(1.5) = 1, the
    // cell (3, 1) again. floor is needed for negative values, as a plain cast would turn -0.5 into
    // 0 instead of -1.
    return engine::Vector3Int(static_cast<int>(std::floor(local.x + 2.0f * local.y)),
                              static_cast<int>(std::floor(2.0f * local.y - local.x)), 0);
}

void ASeekerWarpper::MergeCellList(engine::Vector3 startPos, engine::Vector3 endPos,
                                   const std::vector<engine::Vector3Int>& cellList,
                                   std::vector<engine::Vector3>& outMapPosList) {
    outMapPosList.push_back(startPos);
    // The first and last cells are left out because the exact start and end positions stand in for
    // them; four cells give four points, two of them centres. Writing i + 1 < size() instead of i
    // < size() - 1 keeps an empty list from wrapping around to a huge bound.
    for (size_t i = 1; i + 1 < cellList.size(); ++i) outMapPosList.push_back(CellCenter(cellList[i]));
    outMapPosList.push_back(endPos);
}

bool ASeekerWarpper::Search(engine::Vector3Int from, engine::Vector3Int to, std::vector<engine::Vector3Int>& cellList) {
    if (!_seeker) {
        XDebug::LogError("ASeekerWarpper: no scene block to search");
        return false;
    }
    return _seeker->FindPath(from, to, cellList);
}

bool ASeekerWarpper::SearchIgnoringBlock(engine::Vector3Int from, engine::Vector3Int to,
                                         std::vector<engine::Vector3Int>& cellList) {
    // Search is called only for its refusal, so the error is logged in one place.
    if (!_seeker) return Search(from, to, cellList);
    // Its destructor puts the flag back on return and on an exception alike. The old value is read
    // before the flag is cleared below, so a seeker that already had blocking off keeps it off.
    struct Restore {
        ASeeker& seeker;
        bool checkBlock;
        ~Restore() { seeker.SetCheckBlock(checkBlock); }
    } restore{*_seeker, _seeker->GetCheckBlock()};
    _seeker->SetCheckBlock(false);
    return _seeker->FindPath(from, to, cellList);
}


ENGINE_REGISTER(ASeekerWarpper) {
    using W = ASeekerWarpper;
    engine::lua::Class<W>("VIror.ASeekerWarpper")
        .Constructor<TilemapScene*>()
        .Constructor<std::shared_ptr<SceneBlock>, std::shared_ptr<AstartFinder>>()
        .Property("Seeker", &W::GetSeeker)
        .Property("CheckDynamicBlock", &W::GetCheckDynamicBlock, &W::SetCheckDynamicBlock)
        .Method("IsBlock", &W::IsBlock)
        .Method("CheckWeight", &W::CheckWeight)
        .Method("MergeCellList", [](W& w, engine::Vector3 startPos, engine::Vector3 endPos,
                                    const engine::lua::SharedList<engine::Vector3Int>& cellList,
                                    const engine::lua::SharedList<engine::Vector3>& outMapPosList) {
            // Both lists are dereferenced in the next call, so nil has to be turned into a script
            // error first. The points are appended to the caller's own list.
            if (!cellList || !outMapPosList) throw engine::Error("ASeekerWarpper.MergeCellList: a list is nil");
            w.MergeCellList(startPos, endPos, *cellList, *outMapPosList);
        });
}

}  // namespace VIror
