#include "common/BundleWriter.h"

#include <filesystem>
#include <fstream>

namespace testing_support {

std::string WriteBundle(const std::string& name, const std::vector<TestAsset>& assets) {
    std::vector<engine::BundleFile::Item> items;
    for (const TestAsset& a : assets) items.push_back({a.path, a.type, a.bytes});
    return engine::BundleFile::Write(name, items);
}

std::string WriteBundleFile(const std::string& dir, const std::string& name, const std::vector<TestAsset>& assets) {
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << WriteBundle(name, assets);
    return path.string();
}

}  // namespace testing_support
