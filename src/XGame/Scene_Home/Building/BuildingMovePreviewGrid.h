#pragma once
// The home scene's one move-preview grid: laid under the moved building, one diamond sprite per
// footprint cell showing whether the cell is good, arrows on the entry sides whose animation
// parameter "ArrowState" shows whether the whole building may stand there, and an optional
// blinking gate cell. Cell sprites and arrows are pooled: made on demand, never shrunk, surplus
// ones deactivated. Main thread only.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Geometry.h"
#include "engine/render/Fwd.h"
#include "engine/scene/Fwd.h"

namespace VIror {

class BuildingComp;

class BuildingMovePreviewGrid : public engine::Behaviour {
public:
    BuildingMovePreviewGrid();
    const char* GetTypeName() const override { return "BuildingMovePreviewGrid"; }

    // Lays the grid out for the building's footprint and colours each cell by the placement tests.
    void SetGridValidState(BuildingComp* comp);
    // Lays the grid out and places the entry arrows of the building's raw entry side.
    void SetBuildingEntry(BuildingComp* comp);
    void SetGridSpriteOrder(int layer, int order);

    bool GetSetupGate() const { return _bSetupGate; }
    void SetSetupGate(bool v) { _bSetupGate = v; }
    int GetGateX() const { return _gateX; }
    void SetGateX(int v) { _gateX = v; }
    int GetGateY() const { return _gateY; }
    void SetGateY(int v) { _gateY = v; }

    void Update() override;
    void OnDestroy() override;

    std::string sortingLayerName = "Dynamic";
    int sortingOrder = 0;
    std::vector<engine::Ref<engine::Sprite>> gridSprite;
    std::vector<engine::Ref<engine::Sprite>> doorGridSprite;
    engine::Ref<engine::Template> entryArrowPrefab;

    // The pools, for tests and the scripts' inspection: index = row * width + column.
    const std::vector<engine::Ref<engine::GameObject>>& GridObjects() const { return _gridObjectList; }
    const std::vector<engine::Ref<engine::GameObject>>& EntryObjects() const { return _entryObjectList; }
    engine::GameObject* GateObject() const { return _gateObj.Get(); }
    engine::Vector3Int GridSize() const { return _gridSize; }
    const int ArrowStateId;

private:
    void SetGridSize(engine::Vector3Int size);
    // Places pooled arrow k (made when k is the pool size) at footprint (x, y); answers k + 1.
    int PlaceArrow(int k, float x, float y, bool flipY);

    std::vector<engine::Ref<engine::GameObject>> _gridObjectList;
    std::vector<engine::Ref<engine::GameObject>> _entryObjectList;
    bool _bSetupGate = false;
    int _gateX = 0, _gateY = 0;
    engine::Ref<engine::GameObject> _gateObj;
    engine::Vector3Int _gridSize;
};

}  // namespace VIror
