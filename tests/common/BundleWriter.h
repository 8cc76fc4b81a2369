#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/assets/BundleFile.h"

namespace testing_support {

// One asset of a test bundle; the type defaults to Text.
struct TestAsset {
    std::string path;
    std::string bytes;
    engine::AssetType type = engine::AssetType::Text;
};

// The bytes of a bundle named name holding assets, in the engine's bundle format.
std::string WriteBundle(const std::string& name, const std::vector<TestAsset>& assets);
// Writes that bundle to dir/name (folders created) and answers the full path.
std::string WriteBundleFile(const std::string& dir, const std::string& name, const std::vector<TestAsset>& assets);

// One bundle of a test package.
struct TestBundle {
    std::string name;
    std::vector<TestAsset> assets;
    std::vector<std::string> dependencies;
};
// Builds a whole package into outDir with the bundle builder: every bundle file, the resource
// manifest ("res/manifest" holding "Assets/Res/Manifest.json") and the build-manifest bundle of each
// platform. Throws engine::Error as the builder does (unknown dependency, asset in two bundles, ...).
void BuildTestPackage(const std::string& outDir, const std::vector<TestBundle>& bundles,
                      const std::vector<std::string>& platforms = {"Android"});

}  // namespace testing_support
