/*
 * Copies objects by way of documents: a template already holds one, while a live object is first
 * written to one, and both then go through BuildOne and Place. Build has activated the copy, where
 * its document says so, before Place renames and moves it. The script entry point picks the
 * overload from the object's runtime type.
 */
#include "engine/scene/Instantiate.h"

#include "engine/base/Error.h"
#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/scene/DocumentAsset.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"

namespace engine {

namespace {

GameObject* Place(GameObject* go, Transform* parent, bool worldPositionStays) {
    if (!go) return nullptr;
    go->SetName(go->GetName() + "(Clone)");
    // The document's local values are reapplied as world values. With a local position of (1, 0,
    // 0) under an unrotated, unscaled parent at (10, 0, 0), the copy ends at world x 1 instead of
    // 11.
    if (parent && worldPositionStays) {
        Transform* t = go->GetTransform();
        Vector3 p = t->GetLocalPosition();
        Quaternion r = t->GetLocalRotation();
        t->SetPosition(p);
        t->SetRotation(r);
    }
    return go;
}

// Passes no scene, so the active one is left alone, and no load context, so asset references are
// looked up in loaded bundles and Resources.
GameObject* BuildOne(const SceneDocument& doc, Transform* parent) {
    try {
        auto roots = doc.Build(nullptr, parent, nullptr);
        return roots.empty() ? nullptr : roots.front();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Instantiate: ") + e.what());
        return nullptr;
    }
}

}  // namespace

GameObject* Instantiate(const Template* original, Transform* parent, bool worldPositionStays) {
    if (!original || original->IsDestroyed()) return nullptr;
    return Place(BuildOne(original->GetDocument(), parent), parent, worldPositionStays);
}

GameObject* Instantiate(const Template* original, Vector3 position, Quaternion rotation, Transform* parent) {
    // Passes false because the world position and rotation set below replace the template's own
    // placement.
    GameObject* go = Instantiate(original, parent, false);
    if (go) {
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetRotation(rotation);
    }
    return go;
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original || original->IsDestroyed()) return nullptr;
    // The snapshot must outlive the build, which reads its JSON and its list of outside objects.
    auto doc = SceneDocument::FromObject(original);
    return Place(BuildOne(*doc, parent), parent, worldPositionStays);
}

namespace {

// The script form takes any engine object: a live game object or a template; anything else is refused.
GameObject* InstantiateObject(Object* original, Transform* parent, bool worldPositionStays) {
    if (!original || original->IsDestroyed()) return nullptr;
    if (auto* go = dynamic_cast<GameObject*>(original)) return Instantiate(go, parent, worldPositionStays);
    if (auto* t = dynamic_cast<Template*>(original)) return Instantiate(t, parent, worldPositionStays);
    throw Error(std::string("Object.Instantiate: a GameObject or a template expected, got ") + original->GetTypeName());
}

}  // namespace

// engine.Object lives here, above the bridge and the scene builder, so that Instantiate can be
// one of its statics.
ENGINE_REGISTER(Object) {
    // Scripts may leave out the last two arguments, which then are no parent and false.
    lua::Class<Object>("engine.Object")
        .Property("name", &Object::GetName, &Object::SetName)
        .Method("GetInstanceID", &Object::GetInstanceID)
        .Static("Destroy", &Object::Destroy)
        .Static("DestroyImmediate", &Object::DestroyImmediate)
        .Static("Instantiate", &InstantiateObject, lua::Defaults(static_cast<Transform*>(nullptr), false));
}

}  // namespace engine
