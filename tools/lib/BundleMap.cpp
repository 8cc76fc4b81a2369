/*
 * Reads a bundle map from JSON and rejects what the builder could not pack. Load hands the file's
 * text to Parse, which checks the shape of the JSON while filling the structure and then calls
 * Check for the rules that span entries, such as duplicate names and dependencies. Check works on
 * the structure alone, so it can be run again after a caller changes a map. Faults stop at the
 * first one found, as an Error that starts with the map's name.
 */
#include "tools/lib/BundleMap.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/assets/SafePath.h"
#include "engine/base/Error.h"
#include "engine/base/Json.h"

namespace engine::tools {

namespace {
using Json = nlohmann::ordered_json;

// Typed access to JSON fields, with the map's name put in front of each fault. It keeps a
// reference to that name, so the string passed in must outlive the Reader; Parse and Check meet
// this by passing their own parameter.
class Reader {
public:
    explicit Reader(const std::string& name) : m_name(name) {}
    [[noreturn]] void Fail(const std::string& fault) const { throw Error("bundle map '" + m_name + "': " + fault); }
    // An absent optional key and an empty string both come back as "", so callers that must tell
    // them apart ask contains() themselves. That lookup must also come before obj[key], because on
    // a const object operator[] requires the key to exist.
    std::string String(const Json& obj, const char* key, const std::string& where, bool required) const {
        if (!obj.contains(key)) {
            if (required) Fail(where + " needs \"" + key + "\"");
            return {};
        }
        if (!obj[key].is_string()) Fail(where + ": \"" + key + "\" is not a string");
        return obj[key].get<std::string>();
    }
    // An absent key gives an empty list, the same as an empty array. A single non-string element
    // fails the whole list.
    std::vector<std::string> Strings(const Json& obj, const char* key, const std::string& where) const {
        std::vector<std::string> out;
        if (!obj.contains(key)) return out;
        if (!obj[key].is_array()) Fail(where + ": \"" + key + "\" is not an array");
        for (const Json& v : obj[key]) {
            if (!v.is_string()) Fail(where + ": \"" + key + "\" holds a value that is not a string");
            out.push_back(v.get<std::string>());
        }
        return out;
    }
    // Refusing unknown keys turns a misspelling into an error: "bundle" for "bundles" would
    // otherwise parse as a map with no bundles.
    void OnlyKeys(const Json& obj, std::initializer_list<const char*> keys, const std::string& where) const {
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            bool known = false;
            for (const char* k : keys) known = known || it.key() == k;
            if (!known) Fail(where + ": unknown key \"" + it.key() + "\"");
        }
    }
    void SafePath(const std::string& path, const std::string& where) const {
        if (!IsSafeRelativePath(path))
            Fail(where + ": '" + path + "' must be a relative path that stays inside its folder");
    }

private:
    const std::string& m_name;
};

// Both tests are needed: "../x" is made of permitted characters only, and it is the path test that
// refuses it. The cast is there because isalnum is undefined for negative values, which bytes
// above 127 have where char is signed.
bool IsSafeBundleName(const std::string& name) {
    if (!IsSafeRelativePath(name)) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' || c == '.')) return false;
    return true;
}
}  // namespace

// Serves both as the list of accepted platforms and as a list of names that bundles may not take,
// so adding a platform also reserves its name. The text of the unknown-platform error in Check
// repeats the list and has to be kept in step.
const std::vector<std::string>& BundleMap::KnownPlatforms() {
    static const std::vector<std::string> names{"Android", "iOS", "StandaloneOSX", "StandaloneWindows", "WebGL"};
    return names;
}

BundleMap BundleMap::Parse(const std::string& text, const std::string& nameForErrors) {
    Reader r(nameForErrors);
    // An ordered document is used so that bundles keep the order in which the map lists them.
    const Json doc = ParseOrderedJson(text, "bundle map '" + nameForErrors + "'");
    if (!doc.is_object()) r.Fail("expected a JSON object");
    r.OnlyKeys(doc, {"platforms", "bundles", "copy"}, "the map");

    BundleMap map;
    map.platforms = r.Strings(doc, "platforms", "the map");
    // The default applies only when the key is absent. An explicit empty array stays empty, and
    // the builder then writes no build manifest.
    if (!doc.contains("platforms")) map.platforms = {"Android"};
    if (doc.contains("bundles") && !doc["bundles"].is_object()) r.Fail("\"bundles\" is not an object");
    if (doc.contains("bundles"))
        for (auto it = doc["bundles"].begin(); it != doc["bundles"].end(); ++it) {
            const std::string where = "bundle '" + it.key() + "'";
            Bundle b;
            b.name = it.key();
            const Json& body = it.value();
            if (!body.is_object()) r.Fail(where + " is not an object");
            r.OnlyKeys(body, {"dependencies", "assets"}, where);
            b.dependencies = r.Strings(body, "dependencies", where);
            if (body.contains("assets") && !body["assets"].is_array()) r.Fail(where + ": \"assets\" is not an array");
            if (body.contains("assets"))
                for (const Json& a : body["assets"]) {
                    if (!a.is_object()) r.Fail(where + ": every asset entry is an object");
                    r.OnlyKeys(a, {"source", "path", "pattern", "type"}, where);
                    Asset asset;
                    asset.source = r.String(a, "source", where + ": an asset entry", true);
                    // The source is later appended to the source folder, so an absolute path or
                    // one with ".." could lead outside it.
                    r.SafePath(asset.source, where);
                    asset.path = r.String(a, "path", where, false);
                    // An empty path in the structure means "derive it from the source", so an
                    // explicit empty one is refused instead of quietly getting that meaning.
                    if (a.contains("path") && asset.path.empty()) r.Fail(where + ": an empty \"path\"");
                    asset.pattern = r.String(a, "pattern", where, false);
                    if (a.contains("type")) {
                        AssetType t;
                        const std::string typeName = r.String(a, "type", where, true);
                        // Any is refused even when the name parses, so a map cannot give it as the
                        // type of an asset.
                        if (!ParseAssetType(typeName, t) || t == AssetType::Any)
                            r.Fail(where + ": unknown asset type '" + typeName + "'");
                        asset.type = t;
                    }
                    b.assets.push_back(std::move(asset));
                }
            map.bundles.push_back(std::move(b));
        }
    if (doc.contains("copy")) {
        if (!doc["copy"].is_array()) r.Fail("\"copy\" is not an array");
        for (const Json& c : doc["copy"]) {
            if (!c.is_object()) r.Fail("every \"copy\" entry is an object");
            r.OnlyKeys(c, {"source", "dest"}, "a copy entry");
            Copy copy;
            copy.source = r.String(c, "source", "a copy entry", true);
            copy.dest = r.String(c, "dest", "a copy entry", false);
            // Set before the path checks so that the defaulted value is checked as well. An
            // explicit empty "dest" is treated like an absent one.
            if (copy.dest.empty()) copy.dest = copy.source;
            r.SafePath(copy.source, "a copy entry");
            r.SafePath(copy.dest, "a copy entry");
            map.copies.push_back(std::move(copy));
        }
    }
    map.Check(nameForErrors);
    return map;
}

// Throws on the first fault and changes nothing. The order matters: names are validated and
// collected first, then dependencies are looked up among them, then the names are compared as
// paths.
void BundleMap::Check(const std::string& nameForErrors) const {
    Reader r(nameForErrors);
    const BundleMap& map = *this;
    for (const std::string& p : map.platforms) {
        bool known = false;
        for (const std::string& k : KnownPlatforms()) known = known || p == k;
        if (!known) r.Fail("unknown platform '" + p + "' (known: Android, iOS, StandaloneOSX, StandaloneWindows, WebGL)");
    }

    std::set<std::string> names;
    for (const Bundle& b : map.bundles) {
        const std::string where = "bundle '" + b.name + "'";
        if (!IsSafeBundleName(b.name))
            r.Fail(where + ": a bundle name is made of letters, digits, '_', '-', '.' and '/'-separated parts");
        // The loader removes every ".ab" from bundle names, so such a name would be found under another.
        if (b.name.find(".ab") != std::string::npos) r.Fail(where + ": a bundle name may not contain \".ab\"");
        if (b.name == "res/manifest") r.Fail(where + ": the name is reserved for the resource manifest");
        // Reserved whether or not the map selects the platform, so choosing other platforms later
        // cannot make a bundle name collide.
        for (const std::string& p : KnownPlatforms())
            if (b.name == p) r.Fail(where + ": the name is reserved for the build manifest of " + p);
        if (!names.insert(b.name).second) r.Fail(where + " is defined twice");
    }
    // A separate pass, because a bundle may depend on one that stands later in the map, and names
    // is complete only now.
    for (const Bundle& b : map.bundles) {
        for (const std::string& d : b.dependencies) {
            if (d == b.name) r.Fail("bundle '" + b.name + "' depends on itself");
            if (!names.count(d)) r.Fail("bundle '" + b.name + "' depends on '" + d + "', which the map does not define");
        }
    }
    // A bundle file and a folder of the same name cannot both exist in the package.
    std::vector<std::string> files(names.begin(), names.end());
    // The generated bundles take part in the comparison too. This is how a bundle named "res" is
    // refused, since "res/manifest" needs a folder of that name.
    files.push_back("res/manifest");
    for (const std::string& p : KnownPlatforms()) files.push_back(p);
    // Compares each pair in both orders. For "ui" and "ui/main" the first three characters of the
    // longer name equal "ui/", so it fails; "ui" and "uix" pass because the slash is part of the
    // comparison.
    for (const std::string& a : files)
        for (const std::string& b : files)
            if (b.size() > a.size() && b.compare(0, a.size() + 1, a + "/") == 0)
                r.Fail("bundle '" + a + "' is also the folder of bundle '" + b + "'");
}

// The file path doubles as the map's name in errors, including those Parse throws.
BundleMap BundleMap::Load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error("bundle map '" + file + "': cannot open the file");
    std::ostringstream ss;
    ss << in.rdbuf();
    return Parse(ss.str(), file);
}

}  // namespace engine::tools
