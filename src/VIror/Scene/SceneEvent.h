#pragma once
// Names of the events on SceneContext::EventManager. The touch events carry the handler's reused
// SceneInputEvent (as SceneInputEvent*); the state events carry the state object; the others
// carry nothing.
namespace VIror {

struct SceneEvent {
    static constexpr const char* SceneStateEnter = "SceneStateEnter";
    static constexpr const char* SceneStateLeave = "SceneStateLeave";
    static constexpr const char* SceneTouchBegin = "SceneStateTouchBegin";
    static constexpr const char* SceneTouchBeginMove = "SceneTouchBeginMove";
    static constexpr const char* SceneTouchMove = "SceneStateTouchMove";
    static constexpr const char* SceneTouchEnd = "SceneTouchEnd";
    static constexpr const char* SceneTouchCancel = "SceneTouchCancel";
    static constexpr const char* SceneTouchLongTouch = "SceneTouchLongTouch";
    static constexpr const char* BuildingMove = "BuildingMove";
    static constexpr const char* ModifyPreViewOnChange = "ModifyPreViewOnChange";
    static constexpr const char* ModifyTouchEnd = "ModifyTouchEnd";
};

}  // namespace VIror
