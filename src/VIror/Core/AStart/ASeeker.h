#pragma once
#include <memory>
#include <vector>

#include "VIror/Core/AStart/AstartParam.h"
#include "engine/math/Vector.h"

namespace VIror {

class AstartFinder;

// A caller's handle on grid searches in scene cell coordinates. Owns its search parameters, uses a
// finder that other seekers may share, and knows the scene cell of grid cell (0, 0). A new seeker
// searches in 4 directions, blocks negative weights, has no weight function and a step budget of
// 1,000. Main thread only; a weight function must not call FindPath.
class ASeeker {
public:
    ASeeker(std::shared_ptr<AstartFinder> finder, engine::Vector3Int orginPos);

    const std::shared_ptr<AstartFinder>& GetFinder() const { return _finder; }
    void SetFinder(std::shared_ptr<AstartFinder> finder) { _finder = std::move(finder); }
    int GetSeachDirNum() const { return _param->DirNum; }
    void SetSeachDirNum(int dirNum) { _param->DirNum = dirNum; }
    bool GetCheckBlock() const { return _param->CheckBlock; }
    void SetCheckBlock(bool checkBlock) { _param->CheckBlock = checkBlock; }
    int GetMaxStep() const { return _maxStep; }
    void SetMaxStep(int maxStep) { _maxStep = maxStep; }
    engine::Vector3Int GetOriginalPos() const { return _orginPos; }
    void SetOriginalPos(engine::Vector3Int pos) { _orginPos = pos; }
    const AstartParam::WeightFunction& GetWeightFunc() const { return _param->WeightFunc; }
    void SetWeightFunc(AstartParam::WeightFunction func) { _param->WeightFunc = std::move(func); }

    void SetWeight(bool checkWeight, AstartParam::WeightFunction func);
    bool CheckWeight() const { return _param->CheckWeight; }

    // Searches from scene cell `from` to scene cell `to` and, on success, appends the path from
    // `from` to `to` to retPosList as scene cells, each with its cell weight (plus the origin's z)
    // in z. The list is not cleared first. False on any failure, the list left as it was.
    bool FindPath(engine::Vector3Int from, engine::Vector3Int to, std::vector<engine::Vector3Int>& retPosList);

private:
    std::shared_ptr<AstartParam> _param;
    std::shared_ptr<AstartFinder> _finder;
    engine::Vector3Int _orginPos;
    int _maxStep = 1000;
};

}  // namespace VIror
