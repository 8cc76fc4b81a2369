#pragma once
// The base of every edit state of the home city: the operations the state machine (XSceneStateMrg)
// calls. The base versions do nothing; OnTouchMove answers false (the camera may pan). The scripts
// create and own the states; the state machine refers to the current and the requested one.
// Main thread only.
#include "VIror/Scene/SceneInputEvent.h"

namespace VIror {

class XSceneStateMrg;

class XSceneStateBase {
public:
    XSceneStateBase() = default;
    virtual ~XSceneStateBase() = default;

    int GetId() const { return _id; }
    void SetId(int id) { _id = id; }

    virtual void Enter() {}
    virtual void Leave() {}
    virtual void Update() {}
    virtual void OnTouchBegin(SceneInputEvent& /*evt*/) {}
    virtual bool OnTouchMove(SceneInputEvent& /*evt*/) { return false; }
    virtual void OnTouchEnd(SceneInputEvent& /*evt*/) {}
    virtual void OnTouchLongTouch(SceneInputEvent& /*evt*/) {}

    // Whether the state machine entered this state and has not begun to leave it. A state that
    // was left (also one left by a switch that then failed) is handed no touches and no updates.
    bool IsEntered() const { return _entered; }

private:
    friend class XSceneStateMrg;
    int _id = 0;
    bool _entered = false;
};

}  // namespace VIror
