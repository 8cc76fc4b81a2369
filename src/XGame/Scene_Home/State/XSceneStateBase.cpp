// XSceneStateBase is header-only; this file holds its script registration.
#include "XGame/Scene_Home/State/XSceneStateBase.h"

#include "engine/lua/Register.h"

namespace VIror {

// The touch handlers are registered through lambdas that take the event by pointer, while the C++
// methods take a reference. A null event is dropped before it can be dereferenced, and OnTouchMove
// then answers false, the same as the base state does.
ENGINE_REGISTER(XSceneStateBase) {
    using S = XSceneStateBase;
    engine::lua::Class<S>("VIror.XSceneStateBase")
        .Constructor<>()
        .Property("Id", &S::GetId, &S::SetId)
        .Method("Enter", &S::Enter)
        .Method("Leave", &S::Leave)
        .Method("Update", &S::Update)
        .Method("OnTouchBegin", [](S& s, SceneInputEvent* e) { if (e) s.OnTouchBegin(*e); })
        .Method("OnTouchMove", [](S& s, SceneInputEvent* e) { return e ? s.OnTouchMove(*e) : false; })
        .Method("OnTouchEnd", [](S& s, SceneInputEvent* e) { if (e) s.OnTouchEnd(*e); })
        .Method("OnTouchLongTouch", [](S& s, SceneInputEvent* e) { if (e) s.OnTouchLongTouch(*e); });
}

}  // namespace VIror
