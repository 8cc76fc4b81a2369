#include "engine/scene/Instantiate.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/scene/DocumentAsset.h"

namespace engine {

namespace {

GameObject* Place(GameObject* go, Transform* parent, bool worldPositionStays) {
    if (!go) return nullptr;
    go->SetName(go->GetName() + "(Clone)");
    if (parent && worldPositionStays) {
        Transform* t = go->GetTransform();
        Vector3 p = t->GetLocalPosition();
        Quaternion r = t->GetLocalRotation();
        t->SetPosition(p);
        t->SetRotation(r);
    }
    return go;
}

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
    GameObject* go = Instantiate(original, parent, false);
    if (go) {
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetRotation(rotation);
    }
    return go;
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original || original->IsDestroyed()) return nullptr;
    auto doc = SceneDocument::FromObject(original);
    return Place(BuildOne(*doc, parent), parent, worldPositionStays);
}

}  // namespace engine
