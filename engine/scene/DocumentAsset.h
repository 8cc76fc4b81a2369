#pragma once
#include <memory>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/scene/Fwd.h"
#include "engine/scene/SceneDocument.h"

namespace engine {

// An asset that is an object document read from a bundle: a scene (AssetType::Scene, loaded by
// path through SceneManager) or an object template (AssetType::Template, copied by Instantiate).
// The two differ only in their asset type, so they share this one class.
template <AssetType Type>
class DocumentAsset : public Asset {
public:
    static constexpr AssetType StaticType = Type;
    // A template takes its document's name (its file's base name); a scene keeps the asset's.
    DocumentAsset(std::string assetPath, std::shared_ptr<const SceneDocument> document);
    const char* GetTypeName() const override { return Type == AssetType::Scene ? "SceneAsset" : "GameObject"; }
    const SceneDocument& GetDocument() const { return *m_document; }

private:
    std::shared_ptr<const SceneDocument> m_document;
};

extern template class DocumentAsset<AssetType::Scene>;
extern template class DocumentAsset<AssetType::Template>;

}  // namespace engine
