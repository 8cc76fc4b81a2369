#pragma once
// A building of the home city: a placed scene object (its footprint is CellBounds) with the ground
// it must stand on, the side that must stay free as its entry, the placement tests that read the
// home block's block, terrain, road and wall layers, the cell in front of its entry, the shape of
// its 2D light and its touch answers. A missing terrain, road or wall layer reads as 0.
// Main thread only.
#include <array>

#include "VIror/Scene/SceneObject/ITouchTarget.h"
#include "VIror/Scene/SceneObject/ITouchTargetCell.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "engine/math/Geometry.h"
#include "engine/render/Fwd.h"

namespace VIror {

class MainScene;
class MainSceneBlock;
class BuildingViewComp;

enum class BuildingPlaceType { Land = 0, River = 1, AdjacentRiver = 2, LandAndRiver = 3 };
enum class BuildingEntrySideType { None = 0, Left = 1, Right = 2, Both = 3, AllRound = 4 };

class BuildingComp : public SceneObjectComp, public ITouchTarget, public ITouchTargetCell {
public:
    const char* GetTypeName() const override { return "BuildingComp"; }

    int GetId() const { return _id; }
    void SetId(int v) { _id = v; }
    // The effective side: Left and Right swap while the building is turned.
    int GetEntrySide() const;
    void SetEntrySide(int v) { _entrySide = v; }
    int GetRawEntrySide() const { return _entrySide; }
    bool GetCheckEntryOnPlace() const { return _checkEntryOnPlace; }
    void SetCheckEntryOnPlace(bool v) { _checkEntryOnPlace = v; }
    BuildingPlaceType GetPlaceType() const { return _placeType; }
    void SetPlaceType(BuildingPlaceType v) { _placeType = v; }
    engine::Vector3Int GetPlaceCellSize() const { return _placeCell; }
    void SetPlaceCellSize(engine::Vector3Int v) { _placeCell = v; }
    // The view component of the same object, looked up on first use and kept; null without one.
    BuildingViewComp* GetView() const;
    MainScene* GetMainScene() const { return _mainScene.Get(); }

    bool CanPlaceNow();
    bool CanPlaceByPos(engine::Vector3Int pos);
    bool CheckEntrySide();
    engine::Vector3Int GetEntryPos();
    // Reshapes the light path to twice the footprint's diamond (bottom, right, top, left),
    // relative to the source cell's corner.
    void updateLightBound();
    const std::array<engine::Vector3, 4>& GetLightShapePath() const { return _lightShapePath; }
    // The building's freeform light, set in its object template; null when it has none.
    engine::Light2D* GetLight() const;
    void SetLight(engine::Light2D* light);

    bool GetTouchTarget(engine::Vector3 worldPos, int mask) override;
    int GetTouchTargetSortIndex() override { return 2; }
    bool GetTouchTargetCell(engine::Vector3Int cellpos, int mask) override;
    int GetTouchTargetCellSortIndex() override { return 2; }
    engine::GameObject* gameObject() const override { return GetGameObject(); }
    engine::Bounds GetWolrdBounds() const;

    void OnEnable() override;
    // Without a view nothing at all (the footprint keeps its size); else the footprint takes the
    // source size (x and y swapped when turned) and the view mirrors and re-colours.
    void UpdateBoundByDir() override;

    // The cell predicates of the tests, on the home block and a block index.
    static bool CheckBlockBuilding(const MainSceneBlock& block, int index);
    static bool CheckAllLand(const MainSceneBlock& block, int index);
    static bool CheckAllRiver(const MainSceneBlock& block, int index);

private:
    bool IsTurned() const { return GetDir() != 0; }
    MainSceneBlock* HomeBlock() const;
    bool CheckEntrySideInternal(int side);
    // Whether every cell from `from` stepping by `step`, count cells, is a free entry cell.
    bool LineFree(const MainSceneBlock* block, engine::Vector3Int from, engine::Vector3Int step, int count) const;
    bool LeftFree(const MainSceneBlock* block) const;
    bool RightFree(const MainSceneBlock* block) const;

    int _id = 0;
    int _entrySide = 0;
    bool _checkEntryOnPlace = false;
    BuildingPlaceType _placeType = BuildingPlaceType::Land;
    engine::Vector3Int _placeCell;
    engine::Ref<MainScene> _mainScene;
    std::array<engine::Vector3, 4> _lightShapePath{};
    engine::Ref<engine::Light2D> _light;
    mutable engine::Ref<BuildingViewComp> _viewCmp;
};

}  // namespace VIror
