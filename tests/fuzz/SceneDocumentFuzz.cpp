/*
 * Parses the input as a scene document, builds its objects and destroys each returned root at
 * once.
 */
#include "Fuzz.h"
#include "engine/core/Engine.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/scene/SceneDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietEngine();
    try {
        auto doc = engine::SceneDocument::Parse(fuzz::Text(data, size), "fuzz.scene");
        for (engine::GameObject* root : doc->Build(nullptr, nullptr, nullptr)) engine::Object::DestroyImmediate(root);
    } catch (const engine::Error&) {
    }
    // Outside the try, so it also runs after a refused document.
    engine::Engine::Shutdown();
    return 0;
}
