/*
 * Turns the JSON build manifest into a lookup of bundles by name, and writes the same form back.
 * Parse checks the text and hands a list to the constructor, which indexes it by name; the queries
 * then resolve a name through Find to a position in that list. The list is not changed after
 * construction, so those positions stay right for the life of the manifest.
 */
#include "engine/assets/AssetBundleManifest.h"

#include <deque>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/base/Error.h"
#include "engine/base/Json.h"

namespace engine {

AssetBundleManifest::AssetBundleManifest(std::string assetPath, std::vector<BundleInfo> bundles)
    : Asset(AssetType::Manifest, std::move(assetPath)), m_bundles(std::move(bundles)) {
    // emplace keeps the first of two equal names. Parse refuses duplicates, but a direct caller of
    // this constructor who passes some gets the first entry from every lookup, while
    // GetAllAssetBundles still lists both.
    for (std::size_t i = 0; i < m_bundles.size(); ++i) m_byName.emplace(m_bundles[i].name, i);
}

std::unique_ptr<AssetBundleManifest> AssetBundleManifest::Parse(const std::string& assetPath,
                                                                const std::string& text) {
    auto fail = [&](const std::string& fault) { return Error("manifest '" + assetPath + "': " + fault); };
    const nlohmann::json doc = ParseJson(text, "manifest '" + assetPath + "'");
    if (!doc.is_object() || !doc.contains("bundles") || !doc["bundles"].is_array())
        throw fail("expected an object with a \"bundles\" array");
    std::vector<BundleInfo> bundles;
    std::set<std::string> seen;
    for (const auto& item : doc["bundles"]) {
        if (!item.is_object() || !item.contains("name") || !item["name"].is_string())
            throw fail("every bundle needs a \"name\" string");
        BundleInfo info;
        info.name = item["name"].get<std::string>();
        if (!seen.insert(info.name).second) throw fail("bundle '" + info.name + "' is listed twice");
        // Hash and dependencies are optional: when the key is absent the field stays empty, but a
        // value of the wrong type is refused.
        if (item.contains("hash")) {
            if (!item["hash"].is_string()) throw fail("the hash of '" + info.name + "' is not a string");
            info.hash = item["hash"].get<std::string>();
        }
        if (item.contains("dependencies")) {
            const auto& deps = item["dependencies"];
            if (!deps.is_array()) throw fail("the dependencies of '" + info.name + "' are not an array");
            for (const auto& d : deps) {
                if (!d.is_string()) throw fail("a dependency of '" + info.name + "' is not a string");
                info.dependencies.push_back(d.get<std::string>());
            }
        }
        bundles.push_back(std::move(info));
    }
    return std::make_unique<AssetBundleManifest>(assetPath, std::move(bundles));
}

std::string AssetBundleManifest::ToJson(const std::vector<BundleInfo>& bundles) {
    // ordered_json keeps the keys in insertion order; the plain json type would sort them and
    // write the dependencies first.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const BundleInfo& b : bundles) {
        nlohmann::ordered_json item;
        item["name"] = b.name;
        item["hash"] = b.hash;
        item["dependencies"] = b.dependencies;
        list.push_back(std::move(item));
    }
    nlohmann::ordered_json doc;
    doc["bundles"] = std::move(list);
    return doc.dump(2) + "\n";
}

const AssetBundleManifest::BundleInfo* AssetBundleManifest::Find(const std::string& bundle) const {
    auto it = m_byName.find(bundle);
    return it == m_byName.end() ? nullptr : &m_bundles[it->second];
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    std::vector<std::string> out;
    for (const BundleInfo& b : m_bundles) out.push_back(b.name);
    return out;
}

// Walks the dependencies breadth first, which puts the direct ones ahead of theirs. With a needing
// b and c, b needing d, and c needing a and d, the answer for a is b, c, d.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(const std::string& bundle) const {
    std::vector<std::string> out;
    const BundleInfo* start = Find(bundle);
    if (!start) return out;
    // Starting with the bundle itself marked as visited keeps it out of the answer when a cycle
    // leads back to it.
    std::set<std::string> visited{bundle};
    std::deque<const BundleInfo*> queue{start};
    while (!queue.empty()) {
        const BundleInfo* b = queue.front();
        queue.pop_front();
        for (const std::string& d : b->dependencies) {
            if (!visited.insert(d).second) continue;
            out.push_back(d);
            // A dependency without its own entry is still reported; the walk just cannot go
            // further from it.
            if (const BundleInfo* next = Find(d)) queue.push_back(next);
        }
    }
    return out;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(const std::string& bundle) const {
    const BundleInfo* b = Find(bundle);
    return b ? b->dependencies : std::vector<std::string>{};
}

std::string AssetBundleManifest::GetAssetBundleHash(const std::string& bundle) const {
    const BundleInfo* b = Find(bundle);
    return b ? b->hash : std::string();
}

}  // namespace engine
