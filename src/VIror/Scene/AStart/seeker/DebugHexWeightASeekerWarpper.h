#pragma once
// The hexagonal terrain seeker of the world-map path tester: searches in 6 directions and costs a
// cell by its terrain byte. Internal: not offered to the scripts. Main thread only.
#include <cstdint>

#include "VIror/Scene/AStart/seeker/ASeekerWarpper.h"

namespace VIror {

class DebugHexWeightASeekerWarpper : public ASeekerWarpper {
public:
    static constexpr uint8_t Terrain_Block = 1;
    static constexpr uint8_t Terrain_Heliu = 2;
    static constexpr uint8_t Terrain_Lindi = 3;
    static constexpr uint8_t Terrain_Pingyuan = 4;
    static constexpr uint8_t Terrain_Shamo = 5;
    static constexpr uint8_t Terrain_Shandi = 6;

    explicit DebugHexWeightASeekerWarpper(TilemapScene* scene);
    DebugHexWeightASeekerWarpper(std::shared_ptr<SceneBlock> sceneBlock, std::shared_ptr<AstartFinder> finder);

    // The terrain table: 1 -> 10000, 2 -> 18, 3 -> 17, 4 -> 16, 5 -> 18, 6 -> 19, anything else
    // (and an index outside the layer) -> -1, blocked.
    static int TerrainWeight(const ByteArray& blockData, int index);

private:
    void UseTerrain();
};

}  // namespace VIror
