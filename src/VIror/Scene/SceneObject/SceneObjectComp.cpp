/*
 * Keeps an object's cell rectangle, transform and walk line in step with its cell, size and
 * facing. Changes of size or facing go through UpdateBoundByDir, which derives the rectangle's
 * size and the render node's scale. The walk line is built in two stages: points in the render
 * node's space, then the same points in the grid's space, which _walkablePointDirty marks for a
 * rebuild. OnEnable stores the scene that the cell conversions need, so before it and after
 * OnDisable they do nothing.
 */
#include "VIror/Scene/SceneObject/SceneObjectComp.h"

#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/core/Application.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/EdgeCollider2D.h"

namespace VIror {

TilemapScene* SceneObjectComp::GetCurrentScene() const { return _currentScene.Get(); }

void SceneObjectComp::SetDir(int dir) {
    _dir = static_cast<SceneObjectDirType>(dir);  // kept as written: every facing but Normal mirrors
    UpdateBoundByDir();
}

void SceneObjectComp::SetCellSize(engine::Vector3Int size) {
    _srcSize = size;
    UpdateBoundByDir();
}

void SceneObjectComp::SetCellPosition(engine::Vector3Int cell) {
    TilemapScene* scene = GetCurrentScene();
    if (!scene) return;
    _boundsCell.position = cell;
    // Moves the transform together with the bounds; the walk line in the grid's space hangs on the
    // transform, hence the mark below.
    GetTransform()->SetLocalPosition(scene->CellToLocal(cell));
    _walkablePointDirty = true;
}

void SceneObjectComp::SetRenderNode(engine::GameObject* node) {
    _renderNode = node;
    // The points belong to the old node's collider, so both they and the built flag go, and the
    // next read looks at the new node.
    _WalkableLocalPointList.reset();
    _walkableLocalBuilt = false;
}

const std::vector<engine::Vector3>* SceneObjectComp::GetWalkableLocalPointList() {
    if (!_walkableLocalBuilt) {
        engine::GameObject* node = _renderNode.Get();
        if (node) {
            // Set before the collider is looked for, so a node without an edge collider is
            // searched once and then answers null until SetRenderNode clears the flag.
            _walkableLocalBuilt = true;
            _WalkableLocalPointList.reset();
            if (auto* edge = node->GetComponent<engine::EdgeCollider2D>(); edge && edge->GetPointCount() > 0) {
                std::vector<engine::Vector3> points;
                for (engine::Vector2 p : edge->GetPoints()) points.push_back({p.x, p.y, 0});
                _WalkableLocalPointList = std::move(points);
            }
        }
    }
    return _WalkableLocalPointList ? &*_WalkableLocalPointList : nullptr;
}

void SceneObjectComp::UpdateBoundByDir() {
    const bool normal = _dir == SceneObjectDirType::Normal;
    // _srcSize always stays in the normal facing and the swap is derived from it, so repeated
    // calls do not swap back and forth: a size of (2, 3, 1) gives (3, 2, 1) when mirrored, however
    // often this runs.
    _boundsCell.size = normal ? _srcSize : engine::Vector3Int{_srcSize.y, _srcSize.x, _srcSize.z};
    if (engine::GameObject* node = _renderNode.Get()) {
        // Replaces the node's whole local scale, so any other scale set on the render node is lost
        // here.
        node->GetTransform()->SetLocalScale(normal ? engine::Vector3{1, 1, 1} : engine::Vector3{-1, 1, 1});
        _walkablePointDirty = true;
    }
}

void SceneObjectComp::OnTrasformUpdate() {
    TilemapScene* scene = GetCurrentScene();
    if (!scene) return;
    // Reads the object's local position as a position in the grid's space, which fits as long as
    // its parent shares that space.
    const engine::Vector3Int cell = scene->LocalToCell(GetTransform()->GetLocalPosition());
    _srcPos = cell;
    _boundsCell.position = cell;
    // Going from position to cell and back puts the object on the cell's corner, wherever in the
    // cell it stood.
    GetTransform()->SetLocalPosition(scene->CellToLocal(cell));
    _walkablePointDirty = true;
    UpdateBoundByDir();
}

bool SceneObjectComp::GetWalkablePositionListInScene(std::vector<engine::Vector3>& outList) {
    TilemapScene* scene = GetCurrentScene();
    engine::GameObject* node = _renderNode.Get();
    if (!scene || !node) return false;
    const auto* local = GetWalkableLocalPointList();
    if (!local || local->empty()) return false;
    if (_walkablePointDirty) {
        _WalkableMapPointList.clear();
        _walkablePointDirty = false;
    }
    // The converted points are kept between calls, as each one takes a transform from node to
    // world and another from world to grid.
    if (_WalkableMapPointList.empty()) {
        for (const engine::Vector3& p : *local)
            _WalkableMapPointList.push_back(scene->WorldToLocal(node->GetTransform()->TransformPoint(p)));
    }
    // The caller gets a copy and may change it without touching the kept points.
    outList.clear();
    outList.insert(outList.end(), _WalkableMapPointList.begin(), _WalkableMapPointList.end());
    return true;
}

void SceneObjectComp::Awake() {
    // Starts from the unswapped size, so UpdateBoundByDir has to follow to apply the facing.
    _boundsCell = engine::BoundsInt(_srcPos, _srcSize);
    UpdateBoundByDir();
}

void SceneObjectComp::OnEnable() {
    // Stored even when the game is not running, so that cell conversions work there too; only the
    // listing below is for a running game.
    _currentScene = SceneContext::GetCurrentTilemapScene();
    if (!engine::Application::IsPlaying()) return;
    if (TilemapScene* scene = GetCurrentScene(); scene && _configId == 0 && _Walkable) scene->AddWalkableObject(this);
}

void SceneObjectComp::OnDisable() {
    // Leave the list whatever ConfigId and IsWalkable say now: either may have changed since the
    // object was listed, and a listed object that is gone would be walked over.
    if (TilemapScene* scene = GetCurrentScene()) scene->RemoveWalkableObject(this);
    // Reset after the removal above, which still needs the scene.
    _currentScene.Reset();
}

void SceneObjectComp::OnDestroy() {
    if (!engine::Application::IsPlaying()) return;
    _renderNode.Reset();
    _WalkableLocalPointList.reset();
    _walkableLocalBuilt = false;
}

// Documents set the serialized fields (_renderNode, _configId, _groupId, _dir, _srcSize, _srcPos,
// _Walkable) before the object wakes, which then takes its cell rectangle from them.
ENGINE_REGISTER(SceneObjectComp) {
    using M = SceneObjectComp;
    engine::lua::Class<M>("VIror.SceneObjectComp").Base<engine::Behaviour>()
        .Property("_renderNode", &M::GetRenderNode, &M::SetRenderNode)
        .Property("_configId", &M::GetConfigId, &M::SetConfigId)
        .Property("_groupId", &M::GetGroupId, &M::SetGroupId)
        .Property("_dir", &M::GetDir, &M::SetDir)
        .Property("_srcSize", &M::GetCellSize, &M::SetCellSize)
        .Property("_srcPos", &M::GetCellPos, &M::SetCellPos)
        .Property("_Walkable", &M::GetIsWalkable, &M::SetIsWalkable)
        .Property("ConfigId", &M::GetConfigId, &M::SetConfigId)
        .Property("GroupId", &M::GetGroupId, &M::SetGroupId)
        .Property("IsServerNode", &M::GetIsServerNode)
        .Property("Dir", &M::GetDir, &M::SetDir)
        .Property("CellSize", &M::GetCellSize, &M::SetCellSize)
        .Property("CellPos", &M::GetCellPos, &M::SetCellPos)
        .Property("CellBounds", &M::GetCellBounds)
        .Property("CellPosition", &M::GetCellPosition, &M::SetCellPosition)
        .Property("RenderNode", &M::GetRenderNode, &M::SetRenderNode)
        .Property("IsWalkable", &M::GetIsWalkable, &M::SetIsWalkable)
        .Property("WalkableLocalPointList",
                  [](M& m) -> std::optional<std::vector<engine::Vector3>> {
                      // Dereferencing into the optional copies the points, so a script cannot
                      // alter the component's own list.
                      if (const auto* list = m.GetWalkableLocalPointList()) return *list;
                      return std::nullopt;
                  })
        .Method("UpdateBoundByDir", &M::UpdateBoundByDir)
        .Method("OnTrasformUpdate", &M::OnTrasformUpdate)
        .Method("GetWalkablePositionListInScene",
                [](M& m, const engine::lua::SharedList<engine::Vector3>& outList) {
                    // A missing list answers false, like a missing scene, node or walk line.
                    return outList && m.GetWalkablePositionListInScene(*outList);
                })
        .DocumentOnly({"_renderNode", "_configId", "_groupId", "_dir", "_srcSize", "_srcPos", "_Walkable"});
    engine::lua::Enum<SceneObjectDirType>("VIror.SceneObjectDirType")
        .Value("Normal", SceneObjectDirType::Normal)
        .Value("Mirror", SceneObjectDirType::Mirror);
}

}  // namespace VIror
