#pragma once
#include <string>
#include <utility>
#include <vector>

namespace VIror {

// The resource manifest: one JSON object whose members are bundle names (without ".ab"), each an
// array of the asset keys held by that bundle. Written by the asset build.
class ResManifestFile {
public:
    // One member: the bundle name and its asset keys, in document order.
    using Entry = std::pair<std::string, std::vector<std::string>>;

    // The members in document order. Elements that are not strings are taken by their JSON text.
    // Throws engine::Error naming the fault when the text is not a JSON object of arrays.
    static std::vector<Entry> Parse(const std::string& text);
};

}  // namespace VIror
