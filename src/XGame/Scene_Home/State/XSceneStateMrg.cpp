/*
 * Queues a requested state in _tempState, swaps it in during Update, and forwards touches to the
 * state in _curState. The swap comes before the state's own Update, so a new state gets its first
 * update in the call that entered it. Each touch method runs the SceneEventHandler step first and
 * asks Live() afterwards, so the state sees the touch only if it is still entered by then.
 */
#include "XGame/Scene_Home/State/XSceneStateMrg.h"

#include <any>

#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneEvent.h"
#include "engine/lua/Register.h"

namespace VIror {

void XSceneStateMrg::SetState(std::shared_ptr<XSceneStateBase> state) {
    if (state) _tempState = std::move(state);
}

void XSceneStateMrg::Update() {
    if (_tempState) {
        std::shared_ptr<XSceneStateBase> next = std::move(_tempState);
        _tempState.reset();
        // Asking for the state that is already current ends the call here: no Leave, no Enter, and
        // no state update in this call.
        if (next == _curState) return;
        if (_curState) {
            // Cleared before Leave, so that Live() already gives null while Leave and the leave
            // event run.
            _curState->_entered = false;
            _curState->Leave();
            SceneContext::EventManager.DispatchEvent(SceneEvent::SceneStateLeave, std::any(_curState));
        }
        next->Enter();
        next->_entered = true;
        SceneContext::EventManager.DispatchEvent(SceneEvent::SceneStateEnter, std::any(next));
        _curState = std::move(next);
    }
    if (XSceneStateBase* s = Live()) s->Update();
}

void XSceneStateMrg::OnTouchBegin() {
    if (!_curState) return;
    SceneEventHandler::OnTouchBegin();
    if (XSceneStateBase* s = Live()) s->OnTouchBegin(*_sceneInputEvent);
}

bool XSceneStateMrg::OnTouchMove() {
    if (!_curState) return false;
    SceneEventHandler::OnTouchMove();
    XSceneStateBase* s = Live();
    return s ? s->OnTouchMove(*_sceneInputEvent) : false;
}

void XSceneStateMrg::OnTouchEnd() {
    if (!_curState) return;
    SceneEventHandler::OnTouchEnd();
    if (XSceneStateBase* s = Live()) s->OnTouchEnd(*_sceneInputEvent);
}

void XSceneStateMrg::OnTouchLongTouch() {
    if (!_curState) return;
    SceneEventHandler::OnTouchLongTouch();
    if (XSceneStateBase* s = Live()) s->OnTouchLongTouch(*_sceneInputEvent);
}

ENGINE_REGISTER(XSceneStateMrg) {
    using M = XSceneStateMrg;
    engine::lua::Class<M>("VIror.XSceneStateMrg").Base<SceneEventHandler>()
        .Constructor<>()
        .Method("SetState", &M::SetState)
        .Method("Update", &M::Update);
}

}  // namespace VIror
