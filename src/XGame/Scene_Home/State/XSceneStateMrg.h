#pragma once
// The home scene's touch handler and edit state machine. The scene camera's press, move, release
// and long touch reach it (bound by MainScene); it posts the scene touch events and hands each
// touch to the current state. SetState only records a request; the next Update leaves the old
// state and enters the new one. A null request is no request. Exceptions of a state or of an event
// listener are not caught: the request is consumed before Leave, and the new state becomes current
// only after its "SceneStateEnter" event, so a failed switch leaves the old, already-left state
// current; that state is then handed no touches and no updates. Main thread only.
#include <memory>

#include "VIror/Scene/SceneEventHandler.h"
#include "XGame/Scene_Home/State/XSceneStateBase.h"

namespace VIror {

class XSceneStateMrg : public SceneEventHandler {
public:
    XSceneStateMrg() = default;

    void SetState(std::shared_ptr<XSceneStateBase> state);
    void Update();
    const std::shared_ptr<XSceneStateBase>& GetCurrentState() const { return _curState; }

    void OnTouchBegin() override;
    bool OnTouchMove() override;
    void OnTouchEnd() override;
    void OnTouchLongTouch() override;

private:
    // The current state when it may take touches.
    XSceneStateBase* Live() const { return _curState && _curState->_entered ? _curState.get() : nullptr; }
    std::shared_ptr<XSceneStateBase> _curState;
    std::shared_ptr<XSceneStateBase> _tempState;
};

}  // namespace VIror
