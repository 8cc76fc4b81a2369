#pragma once
#include <string>
#include <vector>

#include "engine/assets/BundleFile.h"
#include "tools/lib/BundleMap.h"

namespace engine::tools {

// Packs a source folder into a package folder, as a bundle map says: one bundle file per bundle
// (named exactly as the bundle: "ui/main" is <out>/ui/main), the resource manifest (bundle
// ResourceManifestBundle holding the text asset ResourceManifestAsset) and one build-manifest bundle
// per platform (bundle "Android", ... holding the asset "AssetBundleManifest"), then the map's copies.
// The same inputs always give the same bytes; files whose bytes did not change are not rewritten.
class BundleBuilder {
public:
    static constexpr const char* ResourceManifestBundle = "res/manifest";
    static constexpr const char* ResourceManifestAsset = "Assets/Res/Manifest.json";

    struct Result {
        std::size_t bundles = 0;               // bundles of the map
        std::size_t assets = 0;                // assets in them
        std::vector<std::string> written;      // files (re)written, relative to the package folder
        std::vector<std::string> unchanged;    // files already up to date
    };
    // A bundle with its contents resolved from the source folder.
    struct Plan {
        std::string name;
        std::vector<std::string> dependencies;
        std::vector<BundleFile::Item> items;
    };

    BundleBuilder(std::string sourceDir, std::string outDir);
    // Throws engine::Error naming the bundle, asset or file at fault. Faults of the map and the sources
    // (missing files, an asset in two bundles, two outputs on one path) are found before anything is
    // written; an I/O failure while writing leaves the files written before it.
    Result Build(const BundleMap& map) const;
    // Resolves every bundle of the map to its items (reads the source files). Throws engine::Error.
    std::vector<Plan> PlanBundles(const BundleMap& map) const;

    // The resource manifest's text: a JSON object mapping each bundle name to its asset paths.
    static std::string ResourceManifestJson(const std::vector<Plan>& plans);
    // The hash the build manifest records for a bundle file: lowercase hex MD5 of its bytes.
    static std::string HashBundle(const std::string& bundleBytes);

private:
    std::string m_sourceDir, m_outDir;
};

}  // namespace engine::tools
