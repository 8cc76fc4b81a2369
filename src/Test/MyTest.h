#pragma once
// At creation: destroys its sprite renderer component at once when one is set, then asks the
// engine to unload the assets nothing references any more.
#include "engine/base/Object.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fwd.h"
#include "engine/render/Fwd.h"
#include "engine/render/SpriteRenderer.h"

class MyTest : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "MyTest"; }
    void Awake() override;

    engine::Ref<engine::GameObject> _prefab;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    engine::Ref<engine::Sprite> tempSprite;
};
