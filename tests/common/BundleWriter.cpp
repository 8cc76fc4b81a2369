/*
 * Turns in-memory test assets into bundles at three levels: WriteBundle makes the bytes,
 * WriteBundleFile puts them on disk, and BuildTestPackage writes each asset to a source file and
 * hands a map of them to the bundle builder.
 */
#include "common/BundleWriter.h"

#include <filesystem>
#include <fstream>

#include "common/TempDir.h"
#include "tools/lib/BundleBuilder.h"

namespace testing_support {

std::string WriteBundle(const std::string& name, const std::vector<TestAsset>& assets) {
    std::vector<engine::BundleFile::Item> items;
    for (const TestAsset& a : assets) items.push_back({a.path, a.type, a.bytes});
    return engine::BundleFile::Write(name, items);
}

std::string WriteBundleFile(const std::string& dir, const std::string& name, const std::vector<TestAsset>& assets) {
    const std::filesystem::path path = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed before the path is returned.
    std::ofstream(path, std::ios::binary) << WriteBundle(name, assets);
    return path.string();
}

void BuildTestPackage(const std::string& outDir, const std::vector<TestBundle>& bundles,
                      const std::vector<std::string>& platforms) {
    TempDir sources;
    engine::tools::BundleMap map;
    map.platforms = platforms;
    int fileIndex = 0;
    for (const TestBundle& b : bundles) {
        engine::tools::BundleMap::Bundle mb{b.name, b.dependencies, {}};
        for (const TestAsset& a : b.assets) {
            // The counter runs across all bundles, so sources never share a name: bundles with two
            // assets and one asset use f0, f1 and f2.
            const std::string source = "f" + std::to_string(fileIndex++);
            sources.Write(source, a.bytes);
            mb.assets.push_back({source, a.path, "", a.type});
        }
        map.bundles.push_back(std::move(mb));
    }
    map.Check("test package");
    engine::tools::BundleBuilder(sources.Str(), outDir).Build(map);
}

}  // namespace testing_support
