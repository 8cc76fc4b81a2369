/*
 * On waking, destroys the assigned sprite renderer and then unloads unused assets. The order
 * matters: the renderer goes at once, so assets that only it referenced can count as unused when
 * the unload runs. The registration exposes the three references to documents.
 */
#include "Test/MyTest.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

void MyTest::Awake() {
    // With no renderer set, only this step is skipped.
    if (engine::SpriteRenderer* r = _spriteRenderer.Get()) engine::Object::DestroyImmediate(r);
    engine::Resources::UnloadUnusedAssets();
}

ENGINE_REGISTER(MyTest) {
    using M = MyTest;
    engine::lua::Class<M>("MyTest")
        .DocumentsOnly()
        .Base<engine::Behaviour>()
        .Property("_prefab", [](const M* m) { return m->_prefab.Get(); }, [](M* m, engine::GameObject* g) { m->_prefab = g; })
        .Property("_spriteRenderer", [](const M* m) { return m->_spriteRenderer.Get(); },
                  [](M* m, engine::SpriteRenderer* r) { m->_spriteRenderer = r; })
        .Property("tempSprite", [](const M* m) { return m->tempSprite.Get(); }, [](M* m, engine::Sprite* s) { m->tempSprite = s; })
        .DocumentOnly({"_prefab", "_spriteRenderer", "tempSprite"});
}
