/*
 * Answers touch queries for one object from its 2D collider. GetTouchHitRect gives the rectangle
 * by which a scene can file the target, and GetTouchTarget makes the exact test; both fetch the
 * collider through Collider(). GetTouchTarget needs the scene that OnEnable stores and OnDisable
 * drops, while GetTouchHitRect works without it.
 */
#include "VIror/Scene/SceneObject/ObjectBoundComp.h"

#include "VIror/Scene/SceneContext.h"
#include "VIror/Scene/SceneTouchMask.h"
#include "VIror/Scene/TilemapScene.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/Collider2D.h"

namespace VIror {

void ObjectBoundComp::OnEnable() { _currentScene = SceneContext::GetCurrentTilemapScene(); }
void ObjectBoundComp::OnDisable() { _currentScene.Reset(); }

engine::Collider2D* ObjectBoundComp::Collider() {
    engine::Collider2D* collider = _collider.Get();
    if (!collider || collider->IsDestroyed()) {
        collider = GetGameObject()->GetComponent<engine::Collider2D>();
        _collider = collider;
    }
    return collider;
}

bool ObjectBoundComp::GetTouchHitRect(engine::Rect& worldRect) {
    engine::Collider2D* collider = Collider();
    if (!collider) return false;
    worldRect = collider->GetHitRect();
    return true;
}

bool ObjectBoundComp::GetTouchTarget(engine::Vector3 worldPos, int mask) {
    if (!_currentScene || !SceneTouchMask::TouchMaskMatch(_mask, mask)) return false;
    engine::Collider2D* collider = Collider();
    if (!collider) return false;
    const engine::Vector2 p = worldPos.XY();
    // The rectangle test comes first, so a point outside it never reaches OverlapPoint, and a hit
    // always lies within the rectangle that GetTouchHitRect reports.
    return engine::Collider2D::InHitRect(collider->GetHitRect(), p) && collider->OverlapPoint(p);
}

ENGINE_REGISTER(ObjectBoundComp) {
    using M = ObjectBoundComp;
    engine::lua::Class<M>("VIror.ObjectBoundComp").Base<engine::Behaviour>().Base<ITouchTarget>()
        .Property("_mask", &M::GetTouchMask, &M::SetTouchMask)
        .Method("GetTouchTarget", &M::GetTouchTarget)
        .Method("GetTouchTargetSortIndex", &M::GetTouchTargetSortIndex)
        .DocumentOnly({"_mask"});
}

}  // namespace VIror
