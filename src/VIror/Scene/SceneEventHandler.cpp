/*
 * Each touch callback refreshes the one reused payload and then dispatches it under its own event
 * key, except the pinch, which only records movement. _hasMove carries the movement state from one
 * callback to the next within a press.
 */
#include "VIror/Scene/SceneEventHandler.h"

#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneEvent.h"
#include "engine/input/Input.h"
#include "engine/lua/Register.h"

namespace VIror {

SceneEventHandler::SceneEventHandler() : _sceneInputEvent(std::make_unique<SceneInputEvent>()) {}

void SceneEventHandler::UpdateInputEvent() {
    const engine::Vector3 p = engine::Input::GetMousePosition();
    _sceneInputEvent->screenPos = {p.x, p.y, 0};
    // Cleared before each dispatch, so a listener has to set it again at every move step that
    // should hold the camera.
    _sceneInputEvent->preventCameraMove = false;
    _sceneInputEvent->hasMoved = _hasMove;
}

void SceneEventHandler::Post(const char* key) { SceneContext::EventManager.DispatchEvent(key, _sceneInputEvent.get()); }

void SceneEventHandler::OnTouchBegin() {
    // Must precede UpdateInputEvent, which copies the flag into the payload; otherwise a new press
    // would report the previous one's movement.
    _hasMove = false;
    UpdateInputEvent();
    Post(SceneEvent::SceneTouchBegin);
}

void SceneEventHandler::OnTouchFirstMove() {
    _hasMove = true;
    UpdateInputEvent();
    Post(SceneEvent::SceneTouchBeginMove);
}

bool SceneEventHandler::OnTouchMove() {
    UpdateInputEvent();
    Post(SceneEvent::SceneTouchMove);
    // Read after the dispatch, when listeners have had their chance to set it.
    return _sceneInputEvent->preventCameraMove;
}

void SceneEventHandler::OnTouchEnd() {
    UpdateInputEvent();
    Post(SceneEvent::SceneTouchEnd);
}

void SceneEventHandler::OnTouchCancel() {
    UpdateInputEvent();
    Post(SceneEvent::SceneTouchCancel);
}

void SceneEventHandler::OnTouchLongTouch() {
    UpdateInputEvent();
    Post(SceneEvent::SceneTouchLongTouch);
}

// Posts nothing and leaves the payload alone: hasMoved turns true at the next refresh, so a
// release after a pinch reports movement.
void SceneEventHandler::OnTouchMovePinch() { _hasMove = true; }

ENGINE_REGISTER(SceneEventHandler) {
    using M = SceneEventHandler;
    engine::lua::Class<M>("VIror.SceneEventHandler")
        .Constructor<>()
        .Method("OnTouchBegin", &M::OnTouchBegin)
        .Method("OnTouchFirstMove", &M::OnTouchFirstMove)
        .Method("OnTouchMove", &M::OnTouchMove)
        .Method("OnTouchEnd", &M::OnTouchEnd)
        .Method("OnTouchCancel", &M::OnTouchCancel)
        .Method("OnTouchLongTouch", &M::OnTouchLongTouch)
        .Method("OnTouchMovePinch", &M::OnTouchMovePinch)
        .Method("UpdateInputEvent", &M::UpdateInputEvent);
}

}  // namespace VIror
