#pragma once
// A seeker wrapper whose cell cost comes from a script function of (block index, cell byte).
// Every cell is blocked until a function is set. Main thread only.
#include <functional>

#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"

namespace VIror {

class UserWeightASeekerWarpper : public ASeekerWarpper {
public:
    using UserWeightFunc = std::function<int(int blockIndex, int cellByte)>;

    explicit UserWeightASeekerWarpper(TilemapScene* scene);
    UserWeightASeekerWarpper(std::shared_ptr<SceneBlock> sceneBlock, std::shared_ptr<AstartFinder> finder);

    void SetUserWeightFunc(UserWeightFunc func) { _userFunc = std::move(func); }
    // -1 while no function is set (or for an index outside the layer); else the function's
    // answer for the index and the cell's byte (0..255).
    int CheckWeight(const ByteArray& blockData, int index) override;

private:
    void EnableWeight();
    UserWeightFunc _userFunc;
};

}  // namespace VIror
