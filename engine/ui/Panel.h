#pragma once
// A container bound to a scene object: the stage places it among its children by panel order
// (sortingOrder); in world space it floats at its object's position. Its hit area is its rectangle,
// or with the raycast mode a 2D collider on the object. Main thread only.
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/ui/Container.h"

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
enum class HitTestMode { Default = 0, Raycast = 1 };

class Panel : public Container {
public:
    Panel(GameObject* gameObject, std::string name = {});
    const char* GetTypeName() const override { return "Panel"; }

    GameObject* GetGameObject() const { return m_gameObject.Get(); }
    RenderMode renderMode = RenderMode::WorldSpace;
    bool fairyBatching = false;
    int sortingOrder = 0;
    HitTestMode hitTestMode = HitTestMode::Default;
    // The collider hit test of the raycast mode (null: the rectangle).
    Ref<Collider2D> hitCollider;
    // The world position of the bound object (zero when it is gone).
    Vector3 GetWorldPosition() const;

private:
    Ref<GameObject> m_gameObject;
};

}  // namespace engine::ui
