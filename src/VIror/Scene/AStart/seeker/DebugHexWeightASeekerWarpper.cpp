/*
 * Swaps the weight function on the seeker made by the base constructor for a fixed terrain table.
 * TerrainWeight is static and does not override CheckWeight, so searches use the table while
 * IsBlock still goes by the base rule.
 */
#include "VIror/Scene/AStart/seeker/DebugHexWeightASeekerWarpper.h"

#include "VIror/Core/AStart/ASeeker.h"

namespace VIror {

DebugHexWeightASeekerWarpper::DebugHexWeightASeekerWarpper(TilemapScene* scene) : ASeekerWarpper(scene) {
    UseTerrain();
}

DebugHexWeightASeekerWarpper::DebugHexWeightASeekerWarpper(std::shared_ptr<SceneBlock> sceneBlock,
                                                           std::shared_ptr<AstartFinder> finder)
    : ASeekerWarpper(std::move(sceneBlock), std::move(finder)) {
    UseTerrain();
}

void DebugHexWeightASeekerWarpper::UseTerrain() {
    // The base constructor makes no seeker when there is no block.
    if (!_seeker) return;
    _seeker->SetSeachDirNum(6);
    _seeker->SetWeight(true, &DebugHexWeightASeekerWarpper::TerrainWeight);
}

int DebugHexWeightASeekerWarpper::TerrainWeight(const ByteArray& blockData, int index) {
    if (!blockData || index < 0 || static_cast<size_t>(index) >= blockData->size()) return -1;
    switch ((*blockData)[static_cast<size_t>(index)]) {
        // A positive cost, unlike the -1 of unknown bytes: it equals 625 cells of cost 16.
        case Terrain_Block: return 10000;
        case Terrain_Heliu: return 18;
        case Terrain_Lindi: return 17;
        case Terrain_Pingyuan: return 16;
        case Terrain_Shamo: return 18;
        case Terrain_Shandi: return 19;
        default: return -1;
    }
}

}  // namespace VIror
