/*
 * Turns the resource manifest's JSON text into a list of bundle names with their asset keys,
 * rejecting the whole text if its shape is wrong.
 */
#include "VIror/Core/AssetManager/ResManifestFile.h"

#include <nlohmann/json.hpp>

#include "engine/base/Error.h"
#include "engine/base/Json.h"

namespace VIror {

std::vector<ResManifestFile::Entry> ResManifestFile::Parse(const std::string& text) {
    // The ordered JSON type keeps members in document order; the default nlohmann type would sort
    // them by name.
    const nlohmann::ordered_json doc = engine::ParseOrderedJson(text, "resource manifest");
    if (!doc.is_object()) throw engine::Error("resource manifest: not a JSON object");
    std::vector<Entry> entries;
    entries.reserve(doc.size());
    for (const auto& [bundle, keys] : doc.items()) {
        if (!keys.is_array()) throw engine::Error("resource manifest: member '" + bundle + "' is not an array");
        Entry& entry = entries.emplace_back(bundle, std::vector<std::string>{});
        entry.second.reserve(keys.size());
        // A number such as 12 becomes the key "12".
        for (const auto& key : keys) entry.second.push_back(key.is_string() ? key.get<std::string>() : key.dump());
    }
    return entries;
}

}  // namespace VIror
