#pragma once
// Shows one sprite of a list on a sprite mesh renderer, and sets the renderer's sorting. Main
// thread only.
#include <vector>

#include "VIror/Scene/Gear/GearBase.h"
#include "engine/render/Sprite.h"

namespace VIror {

class URPSpriteRenderer;

class GearSprite : public GearBase {
public:
    const char* GetTypeName() const override { return "GearSprite"; }

    engine::Ref<URPSpriteRenderer> _render;
    std::vector<engine::Ref<engine::Sprite>> _spriteList;

    // Nothing for an index outside the list, a destroyed sprite there, or without a renderer.
    void SetSprite(int index);
    // Nothing without a renderer.
    void SetSpriteOrder(int layerId, int orderId);
};

}  // namespace VIror
