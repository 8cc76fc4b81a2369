#pragma once
#include <memory>

#include "engine/assets/Asset.h"
#include "engine/scene/SceneDocument.h"

namespace engine {

// A scene stored in a bundle (AssetType::Scene). Loading it by path goes through SceneManager.
class SceneAsset : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::Scene;
    SceneAsset(std::string assetPath, std::shared_ptr<const SceneDocument> document);
    const char* GetTypeName() const override { return "SceneAsset"; }
    const SceneDocument& GetDocument() const { return *m_document; }

private:
    std::shared_ptr<const SceneDocument> m_document;
};

// An object template (AssetType::Template): Instantiate makes live copies of it.
class Template : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::Template;
    Template(std::string assetPath, std::shared_ptr<const SceneDocument> document);
    const char* GetTypeName() const override { return "GameObject"; }
    const SceneDocument& GetDocument() const { return *m_document; }

private:
    std::shared_ptr<const SceneDocument> m_document;
};

}  // namespace engine
