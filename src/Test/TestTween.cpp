/*
 * Plays a scale punch and a delayed vertical move on one transform as soon as the component
 * starts.
 */
#include "Test/TestTween.h"

#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tween.h"

void TestTween::Start() {
    if (!target) target = GetTransform();
    engine::Tween::PunchScale(target.Get(), {0.2f, -0.2f, 0}, 1.5f, 1, 1);
    // With the delay the move runs from 0.8 s to 1.4 s, inside the 1.5 s of the punch; one changes
    // position, the other scale.
    engine::Tween::SetDelay(engine::Tween::LocalMoveY(target.Get(), 0.1f, 0.6f), 0.8f);
}

ENGINE_REGISTER(TestTween) {
    using T = TestTween;
    engine::lua::Class<T>("TestTween")
        .DocumentsOnly()
        .Base<engine::Behaviour>()
        .Property("target", [](const T* t) { return t->target.Get(); }, [](T* t, engine::Transform* v) { t->target = v; })
        .Property("meshRenderer", [](const T* t) { return t->meshRenderer.Get(); },
                  [](T* t, engine::MeshRenderer* v) { t->meshRenderer = v; })
        .DocumentOnly({"target", "meshRenderer"});
}
