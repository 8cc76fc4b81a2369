#pragma once
// The view of one building: its render node and optional base node, mirrored when the building
// turns; while the building is the move target it is lifted and highlighted and holds the home
// scene's shared move-preview grid. Destroying the holder hands the grid back (detached and
// hidden) so the next building can use it. Main thread only.
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Fwd.h"
#include "engine/tween/Tween.h"

namespace VIror {

class BuildingComp;
class BuildingMovePreviewGrid;
class URPSpriteRenderer;

class BuildingViewComp : public engine::Behaviour {
public:
    static constexpr int PreviewGridOrder = 100;

    const char* GetTypeName() const override { return "BuildingViewComp"; }

    engine::GameObject* GetRenderNode() const { return _renderNode.Get(); }
    void SetRenderNode(engine::GameObject* node);
    engine::GameObject* GetBaseNode() const { return _baseNode.Get(); }
    void SetBaseNode(engine::GameObject* node);
    bool GetSetupGate() const { return _bSetupGate; }
    void SetSetupGate(bool v) { _bSetupGate = v; }
    int GetGateX() const { return _gateX; }
    void SetGateX(int v) { _gateX = v; }
    int GetGateY() const { return _gateY; }
    void SetGateY(int v) { _gateY = v; }
    bool IsMoveTarget() const { return _bMoveTarget; }
    int GetDefaultSortingLayer() const { return defalutSortingLayer; }
    BuildingMovePreviewGrid* GetMovePreviewGrid() const;

    void SetDirChange(int dir);
    void UpdateGridValidState();
    void SetMoveTargetState(bool b);

    void Awake() override;
    void OnDestroy() override;

private:
    BuildingComp* Building();
    // The grid when it is a child of this building's object (this building holds it).
    bool HoldsGrid() const;
    void _UpdateMoveTargetView();
    std::vector<URPSpriteRenderer*> ActiveRenderers(engine::GameObject* root) const;

    engine::Ref<engine::GameObject> _renderNode;
    engine::Ref<engine::GameObject> _baseNode;
    engine::Ref<BuildingComp> _buildigComp;
    bool _bMoveTarget = false;
    engine::Ref<BuildingMovePreviewGrid> _movePreviewGrid;
    // Renderer -> the material the highlight replaced; a renderer destroyed meanwhile is skipped.
    std::vector<std::pair<engine::Ref<URPSpriteRenderer>, engine::Ref<engine::Material>>> _renderer2MatMap;
    bool _bSetupGate = false;
    int _gateX = 0, _gateY = 0;
    int defalutSortingLayer = 0;
};

}  // namespace VIror
