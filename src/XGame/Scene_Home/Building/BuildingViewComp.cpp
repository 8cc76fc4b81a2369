/*
 * Mirrors a building's nodes when it turns and changes its look while it is being moved. All
 * buildings share one preview grid, and the building whose transform is the grid's parent holds
 * it. SetMoveTargetState() takes the grid, lays it out through SetDirChange(), colours it, lifts
 * the renderers and swaps in the highlight material; on release it undoes this. The saved
 * materials in _renderer2MatMap link the two halves, so each pick-up needs its release.
 */
#include "XGame/Scene_Home/Building/BuildingViewComp.h"

#include "VIror/Core/GameContext.h"
#include "VIror/Render/URPSpriteRenderer.h"
#include "XGame/Scene_Home/Building/BuildingComp.h"
#include "XGame/Scene_Home/Building/BuildingMovePreviewGrid.h"
#include "XGame/Scene_Home/MainScene.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"

namespace VIror {

using engine::GameObject, engine::Tween;

void BuildingViewComp::Awake() {
    if (GameObject* grid = GameContext::MoveGridPreviewObject.Get())
        _movePreviewGrid = grid->GetComponent<BuildingMovePreviewGrid>();
    _buildigComp = GetGameObject()->GetComponent<BuildingComp>();
}

BuildingComp* BuildingViewComp::Building() {
    if (!_buildigComp) _buildigComp = GetGameObject()->GetComponent<BuildingComp>();
    return _buildigComp.Get();
}

BuildingMovePreviewGrid* BuildingViewComp::GetMovePreviewGrid() const { return _movePreviewGrid.Get(); }

// A non-null grid pointer proves nothing, since other views can point to the same grid; only the
// parent tells who holds it.
bool BuildingViewComp::HoldsGrid() const {
    BuildingMovePreviewGrid* grid = _movePreviewGrid.Get();
    return grid && grid->GetTransform()->GetParent() == GetTransform();
}

std::vector<URPSpriteRenderer*> BuildingViewComp::ActiveRenderers(GameObject* root) const {
    std::vector<URPSpriteRenderer*> all;
    if (root) root->GetComponentsInChildren<URPSpriteRenderer>(all, false);
    // The search leaves out inactive objects, but a disabled renderer on an active object must
    // still be dropped here.
    std::erase_if(all, [](URPSpriteRenderer* r) { return !r->IsActiveAndEnabled(); });
    return all;
}

// The layer read here is the one restored on release, so the node should be set while the building
// is not lifted; a lifted renderer would report the layer used for moving.
void BuildingViewComp::SetRenderNode(GameObject* node) {
    _renderNode = node;
    if (node)
        if (auto* r = node->GetComponentInChildren<URPSpriteRenderer>(true)) defalutSortingLayer = r->GetSortingLayerID();
    if (BuildingComp* b = Building()) SetDirChange(b->GetDir());
}

void BuildingViewComp::SetBaseNode(GameObject* node) {
    _baseNode = node;
    if (BuildingComp* b = Building()) SetDirChange(b->GetDir());
}

void BuildingViewComp::SetDirChange(int dir) {
    GameObject* render = _renderNode.Get();
    if (!render) return;
    const engine::Vector3 scale = dir != 0 ? engine::Vector3{-1, 1, 1} : engine::Vector3{1, 1, 1};
    render->GetTransform()->SetLocalScale(scale);
    if (GameObject* base = _baseNode.Get()) base->GetTransform()->SetLocalScale(scale);
    // Only the holder may write to the grid; otherwise turning one building would lay out the grid
    // beneath another.
    if (!HoldsGrid()) return;
    BuildingMovePreviewGrid* grid = _movePreviewGrid.Get();
    // The turned footprint has x and y swapped, so the gate swaps too: gate (2, 0) of a 3 by 1
    // building becomes (0, 2) of 1 by 3. The values must be set before SetBuildingEntry(), whose
    // layout picks the gate cell.
    if (dir != 0) {
        grid->SetGateX(_gateY);
        grid->SetGateY(_gateX);
    } else {
        grid->SetGateX(_gateX);
        grid->SetGateY(_gateY);
    }
    grid->SetSetupGate(_bSetupGate);
    if (BuildingComp* b = Building()) grid->SetBuildingEntry(b);
}

void BuildingViewComp::UpdateGridValidState() {
    if (BuildingMovePreviewGrid* grid = _movePreviewGrid.Get())
        if (BuildingComp* b = Building()) grid->SetGridValidState(b);
}

void BuildingViewComp::SetMoveTargetState(bool b) {
    BuildingMovePreviewGrid* grid = _movePreviewGrid.Get();
    // Ignoring a repeated state matters for the materials: a second pick-up would save the
    // highlight as if it were the renderer's own.
    if (!grid || !_renderNode || b == _bMoveTarget) return;
    _bMoveTarget = b;
    if (b) {
        grid->GetGameObject()->SetActive(true);
        // The grid must be a child before SetDirChange(), which otherwise stops at HoldsGrid() and
        // places no arrows. The colouring comes last because it sets the flag on arrows already
        // placed.
        grid->GetTransform()->SetParent(GetTransform(), false);
        if (BuildingComp* bc = Building()) SetDirChange(bc->GetDir());
        UpdateGridValidState();
    } else {
        grid->GetGameObject()->SetActive(false);
        grid->GetTransform()->SetParent(nullptr, false);
    }
    _UpdateMoveTargetView();
    engine::Material* highlight = GameContext::HighLight2dMat.Get();
    if (!highlight) return;
    if (b) {
        for (URPSpriteRenderer* r : ActiveRenderers(_renderNode.Get())) {
            _renderer2MatMap.emplace_back(r, r->GetSharedMaterial());
            r->SetSharedMaterial(highlight);
        }
    } else {
        // A renderer that became active during the move has no saved entry and simply keeps the
        // material it has.
        for (URPSpriteRenderer* r : ActiveRenderers(_renderNode.Get()))
            for (auto it = _renderer2MatMap.begin(); it != _renderer2MatMap.end(); ++it)
                if (it->first.Get() == r) {
                    r->SetSharedMaterial(it->second.Get());
                    _renderer2MatMap.erase(it);
                    break;
                }
        // Entries of renderers destroyed meanwhile are dropped; renderers hidden meanwhile keep
        // theirs until they are active at a later release.
        std::erase_if(_renderer2MatMap, [](const auto& e) { return !e.first; });
    }
}

void BuildingViewComp::_UpdateMoveTargetView() {
    GameObject* render = _renderNode.Get();
    engine::Transform* node = render->GetTransform();
    if (_bMoveTarget) {
        for (URPSpriteRenderer* r : ActiveRenderers(GetGameObject())) {
            r->SetSortingOrder(PreviewGridOrder + 1);
            r->SetSortingLayerName("Dynamic");
        }
        if (BuildingMovePreviewGrid* grid = _movePreviewGrid.Get()) grid->GetTransform()->SetLocalPosition({0, 0.2f, 0});
        Tween::PunchScale(node, {0.05f, -0.05f, 0}, 0.3f, 1, 1);
        Tween::SetDelay(Tween::LocalMoveY(node, 0.1f, 0.2f), 0.2f);
        // The layer is read after the renderers above were moved to "Dynamic", so the grid follows
        // the building to that layer and sits one order beneath it.
        URPSpriteRenderer* layerOf = render->GetComponent<URPSpriteRenderer>();
        if (!layerOf) layerOf = GetGameObject()->GetComponentInChildren<URPSpriteRenderer>(true);
        if (layerOf)
            if (BuildingMovePreviewGrid* grid = _movePreviewGrid.Get())
                grid->SetGridSpriteOrder(layerOf->GetSortingLayerID(), PreviewGridOrder);
        return;
    }
    // Previous sorting values are not remembered for each renderer: every active one returns to
    // order 0 and to the single layer noted by SetRenderNode().
    for (URPSpriteRenderer* r : ActiveRenderers(GetGameObject())) {
        r->SetSortingOrder(0);
        r->SetSortingLayerID(defalutSortingLayer);
    }
    Tween::PunchScale(node, {-0.05f, 0.05f, 0}, 0.3f, 1, 1);
    Tween::SetDelay(Tween::LocalMoveY(node, 0, 0.2f), 0.2f);
}

void BuildingViewComp::OnDestroy() {
    // The shared grid must be detached first, or it would be destroyed along with this building as
    // its child. A grid held by another building is left alone.
    if (HoldsGrid()) {
        BuildingMovePreviewGrid* grid = _movePreviewGrid.Get();
        grid->GetGameObject()->SetActive(false);
        grid->GetTransform()->SetParent(nullptr, false);
    }
    Tween::KillTarget(GetTransform());
    if (GameObject* render = _renderNode.Get()) Tween::KillTarget(render->GetTransform());
    _renderNode.Reset();
    _baseNode.Reset();
}

ENGINE_REGISTER(BuildingViewComp) {
    using V = BuildingViewComp;
    // PreviewGridOrder has a getter only, so scripts can read it but not change it.
    engine::lua::Class<V>("VIror.BuildingViewComp").Base<engine::Behaviour>()
        .Property("RenderNode", &V::GetRenderNode, &V::SetRenderNode)
        .Property("BaseNode", &V::GetBaseNode, &V::SetBaseNode)
        .Property("SetupGate", &V::GetSetupGate, &V::SetSetupGate)
        .Property("GateX", &V::GetGateX, &V::SetGateX)
        .Property("GateY", &V::GetGateY, &V::SetGateY)
        .StaticProperty("PreviewGridOrder", [] { return V::PreviewGridOrder; })
        .Method("SetDirChange", &V::SetDirChange)
        .Method("UpdateGridValidState", &V::UpdateGridValidState)
        .Method("SetMoveTargetState", &V::SetMoveTargetState);
}

}  // namespace VIror
