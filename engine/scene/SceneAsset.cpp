/*
 * Holds the loading and the copying of documents: the factories registered at static
 * initialisation parse bundle bytes into scene and template assets, and the Instantiate overloads
 * build live objects from a template's document or from a snapshot of a live object. The overloads
 * share BuildOne, which turns a failure into a logged null, and Place, which passes that null on.
 */
#include "engine/scene/SceneAsset.h"

#include "engine/assets/AssetFactory.h"
#include "engine/core/Debug.h"
#include "engine/base/Error.h"
#include "engine/core/GameObject.h"
#include "engine/scene/Instantiate.h"

namespace engine {

SceneAsset::SceneAsset(std::string assetPath, std::shared_ptr<const SceneDocument> document)
    : Asset(AssetType::Scene, std::move(assetPath)), m_document(std::move(document)) {}

Template::Template(std::string assetPath, std::shared_ptr<const SceneDocument> document)
    : Asset(AssetType::Template, std::move(assetPath)), m_document(std::move(document)) {
    // The name comes from the document, which the factory below parsed under the file's base name.
    SetName(m_document->GetName());
}

namespace {

// Cuts the folder, then the last extension: "props/crate.v2.json" gives "crate.v2", and a name
// without a dot is returned whole.
std::string BaseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

const bool g_registered = [] {
    RegisterAssetFactory(AssetType::Scene, [](const std::string& path, std::string bytes, AssetLoadContext&) {
        return std::make_unique<SceneAsset>(path, SceneDocument::Parse(bytes, path));
    });
    RegisterAssetFactory(AssetType::Template, [](const std::string& path, std::string bytes, AssetLoadContext&) {
        auto doc = SceneDocument::Parse(bytes, BaseName(path));
        // BuildOne hands back just the first root, so a template with several would leave the
        // others without an owner in the caller.
        if (doc->RootCount() != 1) throw Error("template '" + path + "' must hold exactly one root object");
        return std::make_unique<Template>(path, std::move(doc));
    });
    return true;
}();

GameObject* Place(GameObject* go, Transform* parent, bool worldPositionStays) {
    if (!go) return nullptr;
    go->SetName(go->GetName() + "(Clone)");
    // Without this step the local values stay relative to the parent. With it, a local position of
    // (0, 2, 0) becomes world (0, 2, 0) wherever the parent stands; the scale is not touched.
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
        // Build cleans up its partial objects before it throws, so the handler has only to log.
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
    // The overload called here has already handled a null or destroyed original, and its null
    // skips the placement.
    GameObject* go = Instantiate(original, parent, false);
    if (go) {
        go->GetTransform()->SetPosition(position);
        go->GetTransform()->SetRotation(rotation);
    }
    return go;
}

GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original || original->IsDestroyed()) return nullptr;
    // References inside the tree are written as ids and so lead to the copies; references out of
    // it keep naming the original objects.
    auto doc = SceneDocument::FromObject(original);
    return Place(BuildOne(*doc, parent), parent, worldPositionStays);
}

}  // namespace engine
