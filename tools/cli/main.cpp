// vibundle: packs a source folder into bundle files, as a bundle map says.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/lib/BundleBuilder.h"
#include "tools/lib/BundleMap.h"

namespace {

// Ends the process with status 2, which keeps command-line mistakes apart from the status 1 that
// main returns when loading or packing fails.
[[noreturn]] void Usage(const std::string& why) {
    std::fprintf(stderr,
                 "vibundle: %s\n"
                 "usage: vibundle --source DIR --map FILE --out DIR [--platform NAME]... [--if-map-exists] [--quiet]\n"
                 "  --platform NAME   build-manifest bundle to write (repeatable); default: the map's \"platforms\"\n"
                 "  --if-map-exists   when the map file is missing, create the out folder and stop without error\n",
                 why.c_str());
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
    std::string source, mapFile, out;
    std::vector<std::string> platforms;
    bool quiet = false, optionalMap = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so the loop's own increment
        // steps past the value. For "--map m.json" at i = 1 it returns argv[2] and leaves i at 2;
        // the loop continues at 3.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage("missing value for " + a);
            return argv[++i];
        };
        if (a == "--source") source = value();
        else if (a == "--map") mapFile = value();
        else if (a == "--out") out = value();
        else if (a == "--platform") platforms.push_back(value());
        else if (a == "--quiet") quiet = true;
        else if (a == "--if-map-exists") optionalMap = true;
        else if (a == "--help" || a == "-h") Usage("packs a source folder into bundle files");
        else Usage("unknown option " + a);
    }
    // An option given with an empty value counts as absent here.
    if (source.empty() || mapFile.empty() || out.empty()) Usage("--source, --map and --out are required");
    try {
        // Without the flag a missing map reaches Load, which throws, and the run ends with status
        // 1.
        if (optionalMap && !std::filesystem::exists(mapFile)) {
            // Creating the folder here means it exists after a successful run whether or not there
            // was a map.
            std::filesystem::create_directories(out);
            if (!quiet) std::printf("vibundle: no bundle map at %s; nothing to pack\n", mapFile.c_str());
            return 0;
        }
        engine::tools::BundleMap map = engine::tools::BundleMap::Load(mapFile);
        // Platforms from the command line replace the map's list instead of adding to it. Load has
        // checked only the old list, so Check runs again; its argument makes a bad name read as
        // "bundle map '--platform': unknown platform ...".
        if (!platforms.empty()) {
            map.platforms = platforms;
            map.Check("--platform");
        }
        const auto result = engine::tools::BundleBuilder(source, out).Build(map);
        if (!quiet)
            std::printf("vibundle: %zu bundles, %zu assets; %zu files written, %zu unchanged, in %s\n", result.bundles,
                        result.assets, result.written.size(), result.unchanged.size(), out.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vibundle: error: %s\n", e.what());
        return 1;
    }
}
