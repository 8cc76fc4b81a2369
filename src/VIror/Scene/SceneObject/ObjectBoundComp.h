#pragma once
// A point touch target that uses the 2D collider of its own object. Main thread only.
#include "VIror/Scene/SceneObject/ITouchTarget.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Fwd.h"

namespace VIror {

class TilemapScene;

class ObjectBoundComp : public engine::Behaviour, public ITouchTarget {
public:
    const char* GetTypeName() const override { return "ObjectBoundComp"; }

    int GetTouchMask() const { return _mask; }
    void SetTouchMask(int mask) { _mask = mask; }

    // False without a current scene or when the mask does not match; else whether the object's
    // 2D collider contains (worldPos.x, worldPos.y).
    bool GetTouchTarget(engine::Vector3 worldPos, int mask) override;
    int GetTouchTargetSortIndex() override { return 2; }
    // The hit rectangle of the object's 2D collider; false without one.
    bool GetTouchHitRect(engine::Rect& worldRect) override;
    engine::GameObject* gameObject() const override { return GetGameObject(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    int _mask = 0;
    engine::Ref<TilemapScene> _currentScene;
    // The object's first live collider, looked up again once it is destroyed (components join at
    // the end, so the first live one changes only then).
    engine::Ref<engine::Collider2D> _collider;
    engine::Collider2D* Collider();
};

}  // namespace VIror
