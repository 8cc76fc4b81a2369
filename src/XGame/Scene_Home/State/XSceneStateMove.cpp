/*
 * Moves the selected object by whole cells, either under the finger or back into view while the
 * camera pans. OnTouchBegin picks one of the two modes from what was pressed, and DragStep carries
 * it out for touch moves and for Update alike. Its answer tells the caller whether the object took
 * the gesture (true) or the camera may pan (false). SceneContext.CameraAutoMove is shared with the
 * camera: DragStep sets it near the edges, and it must be cleared at the release and on leaving,
 * or the scroll would outlast the drag.
 */
#include "XGame/Scene_Home/State/XSceneStateMove.h"

#include <algorithm>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/GameContext.h"
#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneEvent.h"
#include "XGame/Scene_Home/Building/BuildingComp.h"
#include "XGame/Scene_Home/Building/BuildingViewComp.h"
#include "XGame/Scene_Home/MainScene.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace VIror {

namespace {
constexpr engine::Vector3Int kNoCell{0, 0, -100};
}

void XSceneStateMove::Enter() {
    _lastCellPosition = kNoCell;
    _currentScene = dynamic_cast<MainScene*>(SceneContext::GetCurrentTilemapScene());
}

void XSceneStateMove::Leave() {
    SceneContext::CameraAutoMove = false;
    _bMove = _bScreenMove = false;
}

void XSceneStateMove::Update() {
    if (!SceneContext::CameraAutoMove) return;
    // While the camera scrolls by itself, a finger held still sends no moves, yet the cell beneath
    // it changes; polling the pointer keeps the object following.
    DragStep(engine::Input::GetMousePosition());
}

void XSceneStateMove::OnTouchBegin(SceneInputEvent& evt) {
    engine::GameObject* target = GameContext::MoveStateTarget.Get();
    MainScene* scene = _currentScene.Get();
    if (!target || !scene) {
        _bMove = _bScreenMove = false;
        return;
    }
    engine::GameObject* touched = scene->GetScreenTarget(evt.screenPos, _building ? 1 : -1);
    _bMove = touched == target;
    _bScreenMove = !_bMove;
}

bool XSceneStateMove::OnTouchMove(SceneInputEvent& evt) { return DragStep(evt.screenPos); }

// Clearing the flag also stops Update from dragging; the mode flags stay as they are until the
// next press or Leave.
void XSceneStateMove::OnTouchEnd(SceneInputEvent&) { SceneContext::CameraAutoMove = false; }

engine::Rect XSceneStateMove::MovingRect() const {
    const float w = static_cast<float>(engine::Screen::GetWidth()), h = static_cast<float>(engine::Screen::GetHeight());
    // On a 1920 by 1080 screen this gives x from 30 to 1890 and y from 30 to 1050.
    return {ScreenPaddingWidth, ScreenPaddingHeight, w - 2 * ScreenPaddingWidth, h - 2 * ScreenPaddingHeight};
}

bool XSceneStateMove::Inside(const engine::Rect& r, engine::Vector3 p) {
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

bool XSceneStateMove::MoveTo(engine::GameObject* target, engine::Vector3Int cell) {
    MainScene* scene = _currentScene.Get();
    if (!scene) return false;
    if (!_building) {
        target->GetTransform()->SetLocalPosition(scene->CellToLocalCenter(cell));
        return true;
    }
    auto* b = target->GetComponent<BuildingComp>();
    BuildingViewComp* view = b ? b->GetView() : nullptr;
    if (!view) {
        // A drag retries at every new cell, so the id of the last reported target keeps the log to
        // one error until another target fails.
        if (_loggedTarget != target->GetInstanceID()) {
            _loggedTarget = target->GetInstanceID();
            XDebug::LogError("XSceneStateMoveBuilding: the target {0} has no {1}; it is not moved", target->GetName(),
                             b ? "BuildingViewComp" : "BuildingComp");
        }
        return false;
    }
    // The cell is set first, so that listeners and the placement preview see the new position.
    b->SetCellPosition(cell);
    SceneContext::EventManager.DispatchEvent(SceneEvent::BuildingMove);
    view->UpdateGridValidState();
    return true;
}

bool XSceneStateMove::DragStep(engine::Vector3 p) {
    engine::GameObject* target = GameContext::MoveStateTarget.Get();
    MainScene* scene = _currentScene.Get();
    if (!target || !scene) {
        _bMove = false;
        return false;
    }
    const engine::Rect rect = MovingRect();
    if (_bMove) {
        const engine::Vector3Int q = scene->ScreenToCell(p);
        // Nothing below runs until the cell changes, including the choice whether the camera
        // scrolls.
        if (q == _lastCellPosition) return true;
        _lastCellPosition = q;
        MoveTo(target, q);
        if (Inside(rect, p)) {
            SceneContext::CameraAutoMove = false;
        } else {
            SceneContext::CameraAutoMove = true;
            // With a width of 1920, x = 10 gives -3, x = 1900 gives 3 and x = 1000 gives 0. Near a
            // corner both axes are set and the camera scrolls diagonally.
            const float dx = p.x < rect.x ? -3.f : p.x > rect.x + rect.width ? 3.f : 0.f;
            const float dy = p.y < rect.y ? -3.f : p.y > rect.y + rect.height ? 3.f : 0.f;
            SceneContext::CameraMoveDir = {dx, dy, 0};
        }
        return true;
    }
    if (!_bScreenMove) return false;
    int minX, maxX, minY, maxY, z;
    engine::Vector3Int q;
    if (_building) {
        auto* b = target->GetComponent<BuildingComp>();
        if (!b) {
            MoveTo(target, {});  // logs once
            return false;
        }
        const engine::BoundsInt bounds = b->GetCellBounds();
        q = b->GetCellPosition();
        // A size may be negative, so the corners are sorted: position 5 with size -3 spans 2 to 5.
        minX = std::min(bounds.position.x, bounds.position.x + bounds.size.x);
        maxX = std::max(bounds.position.x, bounds.position.x + bounds.size.x);
        minY = std::min(bounds.position.y, bounds.position.y + bounds.size.y);
        maxY = std::max(bounds.position.y, bounds.position.y + bounds.size.y);
        z = bounds.position.z;
    } else {
        q = scene->LocalToCell(target->GetTransform()->GetLocalPosition());
        // A plain object has no bounds here and counts as a single cell.
        minX = q.x, maxX = q.x + 1, minY = q.y, maxY = q.y + 1, z = q.z;
    }
    const bool top = Inside(rect, scene->CellToScreen({maxX + 2, maxY + 2, z}));
    const bool bottom = Inside(rect, scene->CellToScreen({minX, minY, z}));
    const bool left = Inside(rect, scene->CellToScreen({minX, maxY, z}));
    const bool right = Inside(rect, scene->CellToScreen({maxX, minY, z}));
    if (top && bottom && left && right) return false;
    int dx = 0, dy = 0;
    // Each hidden corner pushes the object one diagonal step away from it, and the pushes add up:
    // top alone moves (10, 10) to (9, 9), top and left together give (0, -2), and opposite corners
    // cancel out.
    if (!top) dx -= 1, dy -= 1;
    if (!bottom) dx += 1, dy += 1;
    if (!left) dx += 1, dy -= 1;
    if (!right) dx -= 1, dy += 1;
    MoveTo(target, {q.x + dx, q.y + dy, q.z});
    // Still false after a nudge, so the camera goes on panning; the next move event nudges again
    // if a corner is still outside.
    return false;
}

}  // namespace VIror
