#pragma once
// Grid path searches on a scene block read from an asset, without a scene: owns its block and its
// finder and searches through the seeker wrapper its user sets (one made over this block and
// finder, say). Internal: not offered to the scripts. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace VIror {

class ASeekerWarpper;
class AstartFinder;
class SceneBlock;

class SceneBlockFinder {
public:
    SceneBlockFinder();

    const std::shared_ptr<SceneBlock>& GetSceneBlock() const { return _sceneBlock; }
    const std::shared_ptr<AstartFinder>& GetAstartFinder() const { return _aFinder; }
    const std::shared_ptr<ASeekerWarpper>& GetSeekerWarpper() const { return _seekerWrapper; }
    void SetSeekerWarpper(std::shared_ptr<ASeekerWarpper> wrapper) { _seekerWrapper = std::move(wrapper); }

    // Reads the asset's bytes (bundles first) as world-map scene data into the block and loads
    // the finder with it. False when there are no bytes; false with one logged error naming the
    // asset, the block left empty, when the data is damaged or ends early.
    bool LoadBlock(const std::string& path);
    // The path in the finder's one result list (the seeker's own step budget), overwritten by the
    // next search; null without a seeker wrapper.
    const std::shared_ptr<std::vector<engine::Vector3Int>>& FindPath(engine::Vector3Int startPos, engine::Vector3Int endPos);

private:
    std::shared_ptr<SceneBlock> _sceneBlock;
    std::shared_ptr<AstartFinder> _aFinder;
    std::shared_ptr<ASeekerWarpper> _seekerWrapper;
    std::shared_ptr<std::vector<engine::Vector3Int>> _retList;
};

}  // namespace VIror
