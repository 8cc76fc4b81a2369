#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

// The build manifest: every bundle of a build with its direct dependencies and its hash. Held in the
// platform bundle ("Android", "iOS", ...) as the asset AssetPath, of type Manifest.
class AssetBundleManifest : public Asset {
public:
    static constexpr AssetType StaticType = AssetType::Manifest;
    static constexpr const char* AssetPath = "AssetBundleManifest";

    struct BundleInfo {
        std::string name;
        std::string hash;
        std::vector<std::string> dependencies;  // direct, in the order written
    };

    AssetBundleManifest(std::string assetPath, std::vector<BundleInfo> bundles);
    // Reads the JSON form (docs/formats.md); throws engine::Error naming the fault.
    static std::unique_ptr<AssetBundleManifest> Parse(const std::string& assetPath, const std::string& json);
    // The JSON form of bundles, as the builder writes it.
    static std::string ToJson(const std::vector<BundleInfo>& bundles);

    // In the order written.
    std::vector<std::string> GetAllAssetBundles() const;
    // Direct and indirect dependencies: the direct ones first, then theirs, each once, never the
    // bundle itself; a dependency cycle ends. Empty for a bundle the manifest does not list.
    std::vector<std::string> GetAllDependencies(const std::string& bundle) const;
    std::vector<std::string> GetDirectDependencies(const std::string& bundle) const;
    // Empty for a bundle the manifest does not list.
    std::string GetAssetBundleHash(const std::string& bundle) const;
    const char* GetTypeName() const override { return "AssetBundleManifest"; }

private:
    const BundleInfo* Find(const std::string& bundle) const;
    std::vector<BundleInfo> m_bundles;
    std::map<std::string, std::size_t> m_byName;
};

}  // namespace engine
