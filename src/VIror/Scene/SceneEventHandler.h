#pragma once
// Turns the scene camera's touch callbacks into events on SceneContext::EventManager, each with
// the handler's one reused SceneInputEvent (passed as SceneInputEvent*). A tilemap scene binds
// its handler's virtual operations to its camera; subclasses (the edit state machine) override
// them. Main thread only.
#include <memory>

#include "VIror/Scene/SceneInputEvent.h"

namespace VIror {

class SceneEventHandler {
public:
    SceneEventHandler();
    virtual ~SceneEventHandler() = default;

    virtual void OnTouchBegin();
    virtual void OnTouchFirstMove();
    // Answers the payload's preventCameraMove as the listeners left it: true keeps the camera still.
    virtual bool OnTouchMove();
    virtual void OnTouchEnd();
    virtual void OnTouchCancel();
    virtual void OnTouchLongTouch();
    virtual void OnTouchMovePinch();
    // Refreshes the payload: pointer position, preventCameraMove cleared, hasMoved.
    virtual void UpdateInputEvent();

    SceneInputEvent* GetSceneInputEvent() const { return _sceneInputEvent.get(); }

protected:
    std::unique_ptr<SceneInputEvent> _sceneInputEvent;
    bool _hasMove = false;

    void Post(const char* key);
};

}  // namespace VIror
