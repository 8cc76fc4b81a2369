#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AssetType.h"

namespace engine::tools {

// The bundle map: which source files go into which bundle, as what, and what each bundle depends on.
// Its JSON form is described in docs/formats.md. Every path in it is relative to the source folder
// (or, for copies, to the package folder) and may not leave it.
struct BundleMap {
    struct Asset {
        std::string source;   // a file, or a folder taken with everything below it
        std::string path;     // asset path of the file, or the prefix of the folder's asset paths
        std::string pattern;  // folders only: file-name wildcard ('*', '?'); empty means every file
        std::optional<AssetType> type;  // default: from each file's extension
    };
    struct Bundle {
        std::string name;
        std::vector<std::string> dependencies;
        std::vector<Asset> assets;
    };
    struct Copy {
        std::string source;  // file or folder below the source folder
        std::string dest;    // where below the package folder
    };

    std::vector<std::string> platforms;  // build-manifest bundles to write
    std::vector<Bundle> bundles;         // in map order
    std::vector<Copy> copies;

    // Parses and checks the map; throws engine::Error "bundle map '<nameForErrors>': <fault>".
    static BundleMap Parse(const std::string& json, const std::string& nameForErrors);
    static BundleMap Load(const std::string& file);
    // The checks Parse makes of a map's names, platforms and dependencies, for maps made in code.
    void Check(const std::string& nameForErrors) const;

    // The platform bundles the system knows ("Android", "iOS", "StandaloneOSX", "StandaloneWindows", "WebGL").
    static const std::vector<std::string>& KnownPlatforms();
};

}  // namespace engine::tools
