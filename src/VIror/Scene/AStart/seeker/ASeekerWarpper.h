#pragma once
// A search policy over one tilemap scene's byte grid and path finder: which cells block, what each
// cell costs (CheckWeight, the seeker's weight function) and how a cell path becomes the points a
// figure walks (MergeCellList). Subclasses choose the costs; the scripts hand a wrapper to each
// actor's movement. The wrapper keeps the scene's block and finder by reference and sees their
// edits at once. Main thread only.
#include <memory>
#include <vector>

#include "VIror/Core/AStart/AstartParam.h"
#include "engine/base/Object.h"
#include "engine/math/Vector.h"

namespace VIror {

class ASeeker;
class AstartFinder;
class SceneBlock;
class TilemapScene;

class ASeekerWarpper {
public:
    // Keeps the scene, its block and its finder; with a block, makes a seeker over the finder with
    // the block's start cell as origin, weighed by this object's CheckWeight. Without a block (or
    // a scene) there is no seeker.
    explicit ASeekerWarpper(TilemapScene* scene);
    // The same over a block and a finder without a scene; cell centres then come from the grid's
    // cell arithmetic.
    ASeekerWarpper(std::shared_ptr<SceneBlock> sceneBlock, std::shared_ptr<AstartFinder> finder);
    virtual ~ASeekerWarpper();
    ASeekerWarpper(const ASeekerWarpper&) = delete;
    ASeekerWarpper& operator=(const ASeekerWarpper&) = delete;

    // Null when the wrapper was made without a block.
    const std::shared_ptr<ASeeker>& GetSeeker() const { return _seeker; }
    bool GetCheckDynamicBlock() const { return _checkDynamicBlock; }
    void SetCheckDynamicBlock(bool v) { _checkDynamicBlock = v; }
    TilemapScene* GetScene() const;
    const std::shared_ptr<SceneBlock>& GetSceneBlock() const { return _sceneBlock; }

    // True outside the block (and always without one); else whether the cell's weight is negative.
    bool IsBlock(engine::Vector3Int pos);
    // The cost of the cell with block index `index` of `blockData`: -1 (blocked) for byte 0 or an
    // index outside the layer, else 0.
    virtual int CheckWeight(const ByteArray& blockData, int index);
    // Appends to outMapPosList the points that walk cellList from startPos to endPos: startPos, the
    // centres of the inner cells, endPos (one or two cells give just the two points).
    virtual void MergeCellList(engine::Vector3 startPos, engine::Vector3 endPos,
                               const std::vector<engine::Vector3Int>& cellList,
                               std::vector<engine::Vector3>& outMapPosList);

    // Searches through the seeker, appending the cells to cellList. Without a seeker the search is
    // refused: false and one logged error.
    bool Search(engine::Vector3Int from, engine::Vector3Int to, std::vector<engine::Vector3Int>& cellList);
    // The same search with blocking off; the seeker's CheckBlock is put back to what it was
    // however the search ends, also when a weight function throws.
    bool SearchIgnoringBlock(engine::Vector3Int from, engine::Vector3Int to,
                             std::vector<engine::Vector3Int>& cellList);

    // The centre of a cell in the grid's local space (z 0): the scene's when there is one, else the
    // isometric cell arithmetic (corner ((x - y) / 2, (x + y) / 4), centre 0.25 above it).
    engine::Vector3 CellCenter(engine::Vector3Int cell) const;
    // The cell holding a point of the grid's local space: the scene's answer when there is one,
    // else the cell arithmetic ((floor(u + 2v), floor(2v - u))).
    engine::Vector3Int CellOf(engine::Vector3 local) const;

protected:
    engine::Ref<TilemapScene> _scene;
    std::shared_ptr<SceneBlock> _sceneBlock;
    std::shared_ptr<AstartFinder> _finder;
    std::shared_ptr<ASeeker> _seeker;
    bool _checkDynamicBlock = true;

private:
    void MakeSeeker();
};

}  // namespace VIror
