/*
 * Turns a bundle map and a source folder into the files of a package. Build first has PlanBundles
 * read the sources into items, then serializes the bundles, hashes them, and derives the two kinds
 * of manifest from those plans and hashes. Copies join the same list of pending outputs, path
 * collisions are checked across that list, and only then does writing begin. The object holds just
 * the two folder paths, so a Build passes its data along in local variables.
 */
#include "tools/lib/BundleBuilder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <sstream>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/base/Error.h"

namespace engine::tools {

namespace fs = std::filesystem;

namespace {

// Opened in binary mode because the bytes go into bundles and comparisons unchanged. For an empty
// file the insertion sets a fail bit on ss, but str() still gives the correct empty string.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("cannot read '" + file.string() + "'");
    std::ostringstream ss;
    ss << in.rdbuf();
    return std::move(ss).str();
}

// Matches the whole name, with '*' for any run of characters, including none, and '?' for exactly
// one. A star first tries to match nothing, then gives up one character of the name and tries
// again: "*.lua" against "a.lua" fails at 'a' versus '.', drops the 'a', and then matches ".lua".
bool WildcardMatch(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*')
        return WildcardMatch(pattern.substr(1), name) || (!name.empty() && WildcardMatch(pattern, name.substr(1)));
    if (name.empty()) return false;
    return (pattern.front() == '?' || pattern.front() == name.front()) && WildcardMatch(pattern.substr(1), name.substr(1));
}

// Files below dir, as "/"-separated paths relative to it, sorted; hidden files and folders skipped.
std::vector<std::string> ListFiles(const fs::path& dir) {
    std::vector<std::string> out;
    // Iteration order is unspecified by the standard library, so the sort at the end is what keeps
    // item order, and with it bundle bytes and hashes, the same between machines.
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() == '.') {
            // Skipping the entry alone would still descend into a hidden folder and list its
            // contents.
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) out.push_back(fs::relative(it->path(), dir).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// One pending file of the package: its path below the out folder and its complete content. For a
// bundle the path is the bundle name.
struct Output {
    std::string relative;
    std::string bytes;
};

}  // namespace

// Only stores the paths; neither folder is looked at until a method needs it.
BundleBuilder::BundleBuilder(std::string sourceDir, std::string outDir)
    : m_sourceDir(std::move(sourceDir)), m_outDir(std::move(outDir)) {}

std::vector<BundleBuilder::Plan> BundleBuilder::PlanBundles(const BundleMap& map) const {
    std::vector<Plan> plans;
    // Shared by the bundles of one call, so an asset path can belong to just one of them. Two
    // entries of the same bundle clash too: patterns "*.lua" and "game.*" over one folder both
    // yield game.lua, and the second add throws.
    std::map<std::string, std::string> owner;  // asset path -> bundle
    for (const BundleMap::Bundle& b : map.bundles) {
        Plan plan{b.name, b.dependencies, {}};
        auto add = [&](const std::string& assetPath, const fs::path& file, std::optional<AssetType> type) {
            if (auto it = owner.find(assetPath); it != owner.end())
                throw Error("bundle '" + b.name + "': asset '" + assetPath + "' is already in bundle '" + it->second + "'");
            owner.emplace(assetPath, b.name);
            // A type given in the map wins over the one derived from the extension.
            plan.items.push_back({assetPath, type ? *type : AssetTypeFromExtension(file.extension().string()),
                                  ReadFile(file)});
        };
        for (const BundleMap::Asset& a : b.assets) {
            const fs::path source = fs::path(m_sourceDir) / a.source;
            // The error_code overloads return false for a missing path instead of throwing, so it
            // falls through to the Error below that names the bundle and source.
            std::error_code ec;
            if (fs::is_regular_file(source, ec)) {
                // For a single file "path" is the full asset path and the pattern plays no part.
                // Without it, "ui/main.png" becomes "Assets/ui/main.png".
                add(a.path.empty() ? "Assets/" + a.source : a.path, source, a.type);
            } else if (fs::is_directory(source, ec)) {
                // For a folder "path" is a prefix: with "Assets/Lua", the file sub/a.lua below the
                // source becomes "Assets/Lua/sub/a.lua".
                const std::string prefix = a.path.empty() ? "Assets/" + a.source : a.path;
                for (const std::string& rel : ListFiles(source)) {
                    const std::string fileName = fs::path(rel).filename().string();
                    // The pattern sees the file name without its folders, so "*.lua" also picks up
                    // files in subfolders. A folder where nothing matches adds no items and raises
                    // no error.
                    if (!a.pattern.empty() && !WildcardMatch(a.pattern, fileName)) continue;
                    add(prefix + "/" + rel, source / rel, a.type);
                }
            } else {
                throw Error("bundle '" + b.name + "': source '" + a.source + "' is not a file or folder in '" +
                            m_sourceDir + "'");
            }
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

std::string BundleBuilder::ResourceManifestJson(const std::vector<Plan>& plans) {
    // The ordered JSON type keeps bundles in map order; a bundle without items gets an empty
    // array.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const Plan& p : plans) {
        nlohmann::ordered_json paths = nlohmann::ordered_json::array();
        for (const BundleFile::Item& item : p.items) paths.push_back(item.path);
        doc[p.name] = std::move(paths);
    }
    return doc.dump(2) + "\n";
}

std::string BundleBuilder::HashBundle(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw Error("cannot compute a bundle hash");
    static const char* Hex = "0123456789abcdef";
    std::string out;
    // Writes the high half of the byte first, so 0x3a becomes "3a"; the 16 bytes of an MD5 give 32
    // characters.
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(Hex[digest[i] >> 4]);
        out.push_back(Hex[digest[i] & 0xF]);
    }
    return out;
}

BundleBuilder::Result BundleBuilder::Build(const BundleMap& map) const {
    // Everything is made in memory first, so a fault leaves the package folder as it was.
    const std::vector<Plan> plans = PlanBundles(map);
    std::vector<Output> outputs;
    std::vector<AssetBundleManifest::BundleInfo> infos;
    Result result;
    for (const Plan& p : plans) {
        outputs.push_back({p.name, BundleFile::Write(p.name, p.items)});
        // Must follow the push above, since the hash is taken from the finished bytes of the last
        // output.
        infos.push_back({p.name, HashBundle(outputs.back().bytes), p.dependencies});
        // These totals cover the map's own bundles; the manifests added below are not counted.
        ++result.bundles;
        result.assets += p.items.size();
    }
    outputs.push_back({ResourceManifestBundle,
                       BundleFile::Write(ResourceManifestBundle,
                                         {{ResourceManifestAsset, AssetType::Text, ResourceManifestJson(plans)}})});
    // The resource manifest is recorded with its hash like an ordinary bundle, so it has to be
    // added before the build manifest text is made. The build manifest has no entry of its own, as
    // it could not contain its own hash.
    infos.push_back({ResourceManifestBundle, HashBundle(outputs.back().bytes), {}});
    const std::string manifestJson = AssetBundleManifest::ToJson(infos);
    // The platform bundles carry the same manifest text under different names. With an empty
    // platform list none is produced.
    for (const std::string& platform : map.platforms)
        outputs.push_back({platform, BundleFile::Write(platform, {{AssetBundleManifest::AssetPath,
                                                                   AssetType::Manifest, manifestJson}})});

    std::map<std::string, std::string> claimed;  // output path -> what writes it
    for (const Output& o : outputs) claimed.emplace(o.relative, "bundle '" + o.relative + "'");
    for (const BundleMap::Copy& c : map.copies) {
        const fs::path source = fs::path(m_sourceDir) / c.source;
        std::error_code ec;
        // A folder is expanded to its files here so that collisions are found per file: copying
        // "Resources" to "Resources" lists "Resources/a/b.txt" if the source has a/b.txt.
        std::vector<std::pair<std::string, fs::path>> files;  // dest relative -> source file
        if (fs::is_regular_file(source, ec))
            files.emplace_back(c.dest, source);
        else if (fs::is_directory(source, ec))
            for (const std::string& rel : ListFiles(source)) files.emplace_back(c.dest + "/" + rel, source / rel);
        else
            throw Error("copy '" + c.source + "': not a file or folder in '" + m_sourceDir + "'");
        for (auto& [dest, file] : files) {
            if (auto it = claimed.find(dest); it != claimed.end())
                throw Error("copy '" + c.source + "': '" + dest + "' is also written by " + it->second);
            claimed.emplace(dest, "copy '" + c.source + "'");
            outputs.push_back({dest, ReadFile(file)});
        }
    }

    // A file and a folder of the same name cannot both be written.
    for (const auto& [path, writer] : claimed) {
        // Looking at the next key alone would not do, because "a-b" sorts between "a" and "a/b".
        // Searching from "a/" skips it and lands on the first path inside folder "a", if there is
        // one; the prefix comparison tells which.
        auto next = claimed.lower_bound(path + "/");
        if (next != claimed.end() && next->first.compare(0, path.size() + 1, path + "/") == 0)
            throw Error("'" + path + "' is written by " + writer + " and is also the folder of '" + next->first +
                        "', written by " + next->second);
    }

    for (const Output& o : outputs) {
        const fs::path target = fs::path(m_outDir) / o.relative;
        std::error_code ec;
        // The size test comes first so that a file of another length is not read. A missing target
        // simply fails the first condition and is written below.
        if (fs::is_regular_file(target, ec) && fs::file_size(target, ec) == o.bytes.size() && ReadFile(target) == o.bytes) {
            result.unchanged.push_back(o.relative);
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        if (ec) throw Error("cannot create folder '" + target.parent_path().string() + "': " + ec.message());
        // Written beside the target and renamed over it, so a failed write never leaves half a bundle.
        const fs::path temp = target.string() + ".tmp";
        {
            // The stream lives in its own block so that it is flushed and closed before the rename
            // moves the file.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(o.bytes.data(), static_cast<std::streamsize>(o.bytes.size()));
            if (!out) throw Error("cannot write '" + temp.string() + "'");
        }
        fs::rename(temp, target, ec);
        if (ec) throw Error("cannot write '" + target.string() + "': " + ec.message());
        result.written.push_back(o.relative);
    }
    return result;
}

}  // namespace engine::tools
