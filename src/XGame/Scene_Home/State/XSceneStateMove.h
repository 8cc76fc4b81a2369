#pragma once
// What the two move states share: a press on GameContext.MoveStateTarget drags it cell by cell
// under the finger and keeps the camera still; near a screen edge (inside a 30 pixel margin) the
// camera scrolls by itself while the object follows. A press elsewhere pans the camera and nudges
// the object back whenever a corner of its footprint leaves the inner rectangle. The building
// state moves a BuildingComp by its cell and re-tests its placement preview after each step; the
// object state moves any scene object by its grid-local position. A building target without its
// BuildingComp or view is skipped, with one logged error per target. Main thread only.
#include "XGame/Scene_Home/State/XSceneStateBase.h"
#include "engine/base/Object.h"
#include "engine/core/Fwd.h"
#include "engine/math/Geometry.h"

namespace VIror {

class MainScene;

class XSceneStateMove : public XSceneStateBase {
public:
    void Enter() override;
    void Leave() override;
    void Update() override;
    void OnTouchBegin(SceneInputEvent& evt) override;
    bool OnTouchMove(SceneInputEvent& evt) override;
    void OnTouchEnd(SceneInputEvent& evt) override;

    const float ScreenPaddingWidth = 30;
    const float ScreenPaddingHeight = 30;
    bool IsDragging() const { return _bMove; }
    bool IsPanning() const { return _bScreenMove; }

protected:
    explicit XSceneStateMove(bool building) : _building(building) {}

private:
    bool DragStep(engine::Vector3 p);
    // Moves the target to the cell; false when the target cannot be moved (logged once).
    bool MoveTo(engine::GameObject* target, engine::Vector3Int cell);
    engine::Rect MovingRect() const;
    static bool Inside(const engine::Rect& r, engine::Vector3 p);

    bool _building;
    bool _bMove = false;
    bool _bScreenMove = false;
    engine::Vector3Int _lastCellPosition{0, 0, -100};
    engine::Ref<MainScene> _currentScene;
    int _loggedTarget = 0;  // instance id of the last target reported as unmovable
};

}  // namespace VIror
