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

}  // namespace testing_support
