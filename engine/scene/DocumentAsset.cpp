/*
 * Turns bundle bytes into scene and template assets: factories registered at static initialisation
 * parse the bytes into a SceneDocument, which the new asset then shares as const.
 */
#include "engine/scene/DocumentAsset.h"

#include "engine/assets/AssetFactory.h"
#include "engine/base/Error.h"

namespace engine {

template <AssetType Type>
DocumentAsset<Type>::DocumentAsset(std::string assetPath, std::shared_ptr<const SceneDocument> document)
    : Asset(Type, std::move(assetPath)), m_document(std::move(document)) {
    // Reads m_document because the document parameter has already been moved from.
    if constexpr (Type == AssetType::Template) SetName(m_document->GetName());
}

// The header declares both instantiations extern, so their constructor code is emitted here.
template class DocumentAsset<AssetType::Scene>;
template class DocumentAsset<AssetType::Template>;

namespace {

std::string BaseName(const std::string& path) {
    // The folder goes first, so a dot in it is not taken for an extension: "a.b/tree.json" gives
    // "tree".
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
        if (doc->RootCount() != 1) throw Error("template '" + path + "' must hold exactly one root object");
        return std::make_unique<Template>(path, std::move(doc));
    });
    return true;
}();

}  // namespace

}  // namespace engine
