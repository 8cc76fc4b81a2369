/*
 * Passes a chosen sprite or a sorting layer and order on to the referenced renderer, from calls
 * made in code or Lua. Neither call stores what was chosen; that lives in the renderer.
 */
#include "VIror/Scene/Gear/GearSprite.h"

#include "VIror/Render/URPSpriteRenderer.h"
#include "engine/lua/Register.h"

namespace VIror {

void GearSprite::SetSprite(int index) {
    // With three sprites, 0 to 2 pass while -1 and 3 are ignored and the shown sprite stays.
    if (index < 0 || index >= static_cast<int>(_spriteList.size())) return;
    URPSpriteRenderer* r = _render.Get();
    engine::Sprite* sprite = _spriteList[index].Get();
    if (!r || !sprite) return;
    r->SetSprite(sprite);
}

void GearSprite::SetSpriteOrder(int layerId, int orderId) {
    URPSpriteRenderer* r = _render.Get();
    if (!r) return;
    r->SetSortingLayerID(layerId);
    r->SetSortingOrder(orderId);
}

ENGINE_REGISTER(GearSprite) {
    using G = GearSprite;
    engine::lua::Class<G>("VIror.GearSprite").Base<GearBase>()
        .Field("_render", &G::_render)
        .Field("_spriteList", &G::_spriteList)
        .Method("SetSprite", &G::SetSprite)
        .Method("SetSpriteOrder", &G::SetSpriteOrder)
        .DocumentOnly({"_render", "_spriteList"});
}

}  // namespace VIror
