#pragma once
// An object covering a list of cell rectangles placed relative to a source cell, touched by cell.
// Base of the unlock regions and the world map's city regions. Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "VIror/Scene/SceneObject/ITouchTargetCell.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"
#include "engine/tilemap/Fwd.h"

namespace VIror {

class TilemapScene;

class ObjectBoundCellComp : public engine::Behaviour, public ITouchTargetCell {
public:
    const char* GetTypeName() const override { return "ObjectBoundCellComp"; }

    bool GetTouchTargetCell(engine::Vector3Int cellpos, int mask) override;
    int GetTouchTargetCellSortIndex() override { return 1; }
    engine::GameObject* gameObject() const override { return GetGameObject(); }

    void OnEnable() override;
    void OnDisable() override;

    int GetTouchMask() const { return _mask; }
    void SetTouchMask(int mask) { _mask = mask; }
    // The source cell; writing a different one drops the world rectangles and calls
    // OnCellPosChange. The object is not moved.
    engine::Vector3Int GetCellSrcPos() const { return _srcPos; }
    void SetCellSrcPos(engine::Vector3Int cell);
    // The document form of the source cell: stored without OnCellPosChange, which may only run once
    // the object is awake.
    void LoadCellSrcPos(engine::Vector3Int cell);
    // Writing places the object at the cell's corner in the current scene, then changes the source
    // cell as SetCellSrcPos does. Without a current scene it only stores the source cell.
    engine::Vector3Int GetCellPosition() const { return _srcPos; }
    void SetCellPosition(engine::Vector3Int cell);
    // The rectangles relative to the source cell; an empty list first gains the unit rectangle at
    // (0, 0, 0), so the object covers at least its source cell. Callers may edit it in place; the
    // world rectangles follow at the next drop of the cache.
    std::vector<engine::BoundsInt>& GetLocalBoundsList();
    // The same list, shared: scripts hold it and edit it in place like host callers.
    const std::shared_ptr<std::vector<engine::BoundsInt>>& GetLocalBoundsListShared();
    // Replaces the local rectangles (documents) and drops the world rectangles.
    void SetLocalBoundsList(std::vector<engine::BoundsInt> list);
    // Each local rectangle moved by the source cell, z size 1; rebuilt when dropped.
    const std::vector<engine::BoundsInt>& GetBoundsList();
    bool Contains(engine::Vector3Int position);
    // Replaces one local rectangle; an index out of range is ignored.
    void ChangeLocalBounds(int index, engine::BoundsInt bounds);
    // The covered cells, rectangle by rectangle (x outer, y inner), each (x, y) once; empty
    // without a current scene.
    std::vector<engine::Vector3Int> GetAllCellListFromBounds();
    TilemapScene* GetCurrentScene() const;

    // Editor drawing settings.
    bool GetShowGrid() const { return _showGrid; }
    void SetShowGrid(bool v) { _showGrid = v; }
    engine::Color GetGizmoColor() const { return _gizmoColor; }
    void SetGizmoColor(engine::Color v) { _gizmoColor = v; }
    float GetGizmoSize() const { return _gizmoSize; }
    void SetGizmoSize(float v) { _gizmoSize = v; }

    // Snaps to the cell under the object's world position (source cell and world position).
    virtual void OnTrasformUpdate();
    virtual void OnCellPosChange(engine::Vector3Int newPos) { (void)newPos; }
    // Editor drawing of one covered cell; nothing at run time.
    virtual void OnDrawCell(engine::Grid* grid, engine::Vector3Int cellpos) {
        (void)grid;
        (void)cellpos;
    }

protected:
    bool _showGrid = true;
    engine::Color _gizmoColor{0, 0, 1, 1};
    int _mask = 0;
    engine::Vector3Int _srcPos;
    std::shared_ptr<std::vector<engine::BoundsInt>> _localBoundsList = std::make_shared<std::vector<engine::BoundsInt>>();
    std::optional<std::vector<engine::BoundsInt>> _boundsList;
    engine::Ref<TilemapScene> _currentScene;
    float _gizmoSize = 0.3f;
};

}  // namespace VIror
