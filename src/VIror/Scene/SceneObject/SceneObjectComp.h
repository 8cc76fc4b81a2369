#pragma once
// An object placed on the cells of a tilemap scene: a configuration id, a group id, a facing
// (normal or mirrored, which swaps the footprint's x and y and mirrors the render node), a size
// and a position in cells, and its current cell rectangle (CellBounds). A walkable object lets
// figures walk over it along the 2D edge collider of its render node; while enabled in a running
// game, an object with config id 0 that is walkable is listed in its scene's walkable list.
// Main thread only.
#include <optional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"

namespace VIror {

class TilemapScene;

enum class SceneObjectDirType { Normal = 0, Mirror = 1 };

class SceneObjectComp : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "SceneObjectComp"; }

    int GetConfigId() const { return _configId; }
    void SetConfigId(int v) { _configId = v; }
    int GetGroupId() const { return _groupId; }
    void SetGroupId(int v) { _groupId = v; }
    bool GetIsServerNode() const { return _configId != 0; }
    int GetDir() const { return static_cast<int>(_dir); }
    // Stores the facing (any value but 0 counts as mirrored) and updates the bounds.
    void SetDir(int dir);
    engine::Vector3Int GetCellSize() const { return _srcSize; }
    void SetCellSize(engine::Vector3Int size);
    // The authored source cell; writing changes nothing else.
    engine::Vector3Int GetCellPos() const { return _srcPos; }
    void SetCellPos(engine::Vector3Int pos) { _srcPos = pos; }
    engine::BoundsInt GetCellBounds() const { return _boundsCell; }
    engine::Vector3Int GetCellPosition() const { return _boundsCell.position; }
    // Without a current scene: nothing. Otherwise moves the bounds and the object (local
    // position := the cell's corner); the source cell stays.
    void SetCellPosition(engine::Vector3Int cell);
    engine::GameObject* GetRenderNode() const { return _renderNode.Get(); }
    void SetRenderNode(engine::GameObject* node);
    bool GetIsWalkable() const { return _Walkable; }
    // The walkable list follows at the next enable or disable.
    void SetIsWalkable(bool v) { _Walkable = v; }
    // The walk line in the render node's own space: the points of its edge collider, built at the
    // first read after the node was set; null when there is no node or no such collider.
    const std::vector<engine::Vector3>* GetWalkableLocalPointList();
    TilemapScene* GetCurrentScene() const;

    virtual void UpdateBoundByDir();
    // Snaps the object to the cell under its local position (source cell and bounds too).
    void OnTrasformUpdate();
    // The walk line in the scene grid's local space; false, leaving outList alone, without a
    // scene, a render node or a walk line.
    bool GetWalkablePositionListInScene(std::vector<engine::Vector3>& outList);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    engine::Ref<engine::GameObject> _renderNode;
    int _configId = 0;
    int _groupId = 0;
    SceneObjectDirType _dir = SceneObjectDirType::Normal;
    engine::Vector3Int _srcSize{1, 1, 1};
    engine::Vector3Int _srcPos;
    bool _Walkable = false;
    std::optional<std::vector<engine::Vector3>> _WalkableLocalPointList;
    bool _walkableLocalBuilt = false;
    engine::BoundsInt _boundsCell;
    engine::Ref<TilemapScene> _currentScene;
    bool _walkablePointDirty = true;
    std::vector<engine::Vector3> _WalkableMapPointList;
};

}  // namespace VIror
