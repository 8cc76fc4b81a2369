/*
 * Turns JSON descriptions into packages and packages into element trees. AddPackage loads a
 * description, has Parse check it completely and only then puts the package in a shared list,
 * which the lookups by id, name and URL search. CreateObject finds an item and Build walks it
 * recursively, fetching textures through GetItemTexture and GetItemAsset, so resources load on
 * first use and stay cached in the item. Dispose empties that cache, and the next use fills it
 * again.
 */
#include "engine/ui/UIPackage.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/assets/TextAsset.h"
#include "engine/audio/AudioClip.h"
#include "engine/base/Error.h"
#include "engine/lua/Register.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextField.h"
#include "engine/ui/UIObjectFactory.h"

namespace engine::ui {

namespace {
// The list owns the packages. Each sits behind its own unique_ptr, so a UIPackage pointer stays
// valid when the vector grows and ends with the package's removal.
std::vector<std::unique_ptr<UIPackage>>& Packages() {
    static std::vector<std::unique_ptr<UIPackage>> packages;
    return packages;
}

constexpr int kMaxNesting = 16;        // components inside components, deeper is left out
constexpr int kMaxElements = 10000;    // elements one object may make, the rest is left out
constexpr size_t kMaxText = 256;

using json = nlohmann::json;

// Typed access to JSON fields. An absent optional field gives its default, while a present field
// of the wrong type or range throws. The asset name is held by reference, so a Reader must not
// outlive it.
struct Reader {
    const std::string& asset;
    [[noreturn]] void Fail(const std::string& what) const { throw Error("UI package '" + asset + "': " + what); }
    std::string Str(const json& o, const char* key, bool required, const std::string& where) const {
        auto it = o.find(key);
        if (it == o.end()) {
            if (required) Fail(where + ": \"" + key + "\" is missing");
            return {};
        }
        if (!it->is_string()) Fail(where + ": \"" + key + "\" must be a string");
        const auto& s = it->get_ref<const std::string&>();
        if (s.size() > kMaxText) Fail(where + ": \"" + key + "\" is longer than 256 characters");
        return s;
    }
    float Num(const json& o, const char* key, float fallback, const std::string& where) const {
        auto it = o.find(key);
        if (it == o.end()) return fallback;
        if (!it->is_number()) Fail(where + ": \"" + key + "\" must be a number");
        // The range is checked on the double, before narrowing to float, so a huge number is
        // reported and not rounded or turned into infinity.
        const double v = it->get<double>();
        if (!std::isfinite(v) || std::fabs(v) > 1e6) Fail(where + ": \"" + key + "\" is out of range");
        return static_cast<float>(v);
    }
    int Int(const json& o, const char* key, int fallback, int lo, int hi, const std::string& where) const {
        auto it = o.find(key);
        if (it == o.end()) return fallback;
        if (!it->is_number_integer()) Fail(where + ": \"" + key + "\" must be an integer");
        // Read as long long so that the check sees the number before it is narrowed: 3000000000 is
        // refused here and never wraps into an int.
        const auto v = it->get<long long>();
        if (v < lo || v > hi) Fail(where + ": \"" + key + "\" is out of range");
        return static_cast<int>(v);
    }
    // An absent or empty colour is black. "#ff8000" gives red 255/255 = 1, green 128/255, about
    // 0.5, blue 0 and alpha 1.
    Color Colour(const json& o, const std::string& where) const {
        const std::string s = Str(o, "color", false, where);
        if (s.empty()) return Color::Black();
        if (s.size() != 7 || s[0] != '#' ||
            !std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            Fail(where + ": \"color\" must be #rrggbb");
        // The check above leaves exactly six hex digits, so stoul cannot throw and the value fits
        // in 24 bits, eight for each channel.
        const unsigned long v = std::stoul(s.substr(1), nullptr, 16);
        return {static_cast<float>((v >> 16) & 255) / 255.0f, static_cast<float>((v >> 8) & 255) / 255.0f,
                static_cast<float>(v & 255) / 255.0f, 1};
    }
};

// The switch has no default case, so compilers can warn when a new item type is not handled; the
// last return covers values outside the enum.
const char* ExtensionDefault(PackageItemType t) {
    switch (t) {
        case PackageItemType::Image: return ".png";
        case PackageItemType::Sound: return ".wav";
        case PackageItemType::Skeleton: return ".json";
        case PackageItemType::Component: return "";
    }
    return "";
}
}  // namespace

// Builds the package without touching the shared list. A failed check throws, and the unique_ptr
// then frees the half-built package.
std::unique_ptr<UIPackage> UIPackage::Parse(const std::string& text, const std::string& assetName) {
    const Reader r{assetName};
    // The false argument turns off the parser's exceptions: bad JSON comes back as a discarded
    // value and is reported through Fail, with the asset's name.
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) r.Fail("not valid JSON");
    if (!doc.is_object()) r.Fail("the description must be an object");
    auto pkg = std::unique_ptr<UIPackage>(new UIPackage());
    pkg->m_id = assetName;
    pkg->m_name = r.Str(doc, "name", true, "package");
    // GetItemByURL ends the package name at the first '/' after the prefix, so a name containing
    // one could not be found by URL. Item names may contain slashes.
    if (pkg->m_name.empty() || pkg->m_name.find('/') != std::string::npos) r.Fail("package: \"name\" must be a name without '/'");
    auto items = doc.find("items");
    if (items == doc.end() || !items->is_array()) r.Fail("package: \"items\" must be an array");
    for (const json& it : *items) {
        if (!it.is_object()) r.Fail("items: every item must be an object");
        auto item = std::make_unique<PackageItem>();
        // A plain back pointer is enough because the package owns its items and stays at one heap
        // address when its unique_ptr moves.
        item->owner = pkg.get();
        item->name = r.Str(it, "name", true, "item");
        const std::string where = "item '" + item->name + "'";
        if (item->name.empty()) r.Fail("item: \"name\" must not be empty");
        // The item being read joins m_items only at the end of the loop, so this finds earlier
        // items and not itself.
        if (pkg->GetItemByName(item->name)) r.Fail(where + ": the name is used twice");
        const std::string type = r.Str(it, "type", true, where);
        if (type == "image") item->type = PackageItemType::Image;
        else if (type == "component") item->type = PackageItemType::Component;
        else if (type == "sound") item->type = PackageItemType::Sound;
        else if (type == "skeleton") item->type = PackageItemType::Skeleton;
        else r.Fail(where + ": unknown type '" + type + "'");
        item->width = r.Num(it, "width", 0, where);
        item->height = r.Num(it, "height", 0, where);
        if (item->type != PackageItemType::Component) {
            item->file = r.Str(it, "file", false, where);
            // The fallback comes before the path check, so an item name used as a file name is
            // checked too. It also means front() has a character to read, as the item name is not
            // empty.
            if (item->file.empty()) item->file = item->name;
            // Two dots are refused wherever they stand, so "a..b" fails as well as "../a".
            if (item->file.find("..") != std::string::npos || item->file.front() == '/')
                r.Fail(where + ": \"file\" must stay inside the package folder");
            item->ext = r.Str(it, "ext", false, where);
            if (item->ext.empty()) item->ext = ExtensionDefault(item->type);
        } else {
            auto children = it.find("children");
            if (children != it.end()) {
                if (!children->is_array()) r.Fail(where + ": \"children\" must be an array");
                for (const json& c : *children) {
                    if (!c.is_object()) r.Fail(where + ": every child must be an object");
                    ElementSpec s;
                    s.type = r.Str(c, "type", true, where);
                    if (s.type != "image" && s.type != "text" && s.type != "loader" && s.type != "component")
                        r.Fail(where + ": unknown child type '" + s.type + "'");
                    s.name = r.Str(c, "name", false, where);
                    // The source name is not resolved here but in Build, so a child may refer to
                    // an item listed later. An unknown name is no parse error; Build leaves that
                    // child out.
                    s.src = r.Str(c, "src", false, where);
                    s.text = r.Str(c, "text", false, where);
                    s.font = r.Str(c, "font", false, where);
                    s.url = r.Str(c, "url", false, where);
                    s.x = r.Num(c, "x", 0, where);
                    s.y = r.Num(c, "y", 0, where);
                    s.width = r.Num(c, "width", 0, where);
                    s.height = r.Num(c, "height", 0, where);
                    s.size = r.Int(c, "size", 12, 1, 512, where);
                    s.letterSpacing = r.Int(c, "letterSpacing", 0, -100, 100, where);
                    s.color = r.Colour(c, where);
                    item->children.push_back(std::move(s));
                }
            }
        }
        pkg->m_items.push_back(std::move(item));
    }
    return pkg;
}

// For an id that is already loaded, the existing package is returned and the new callback is not
// used. Otherwise the package is added last, after the description, its contents and the
// uniqueness of its name are checked.
UIPackage* UIPackage::AddPackage(const std::string& assetPath, LoadResource load) {
    if (UIPackage* existing = GetById(assetPath)) return existing;
    DestroyMethod method = DestroyMethod::Destroy;
    Object* asset = load ? load(assetPath, ".json", AssetType::Text, method) : nullptr;
    // The cast gives null for a missing asset and for one that is not text, so both end in the
    // same error.
    auto* text = dynamic_cast<TextAsset*>(asset);
    if (!text) throw Error("UI package '" + assetPath + "': the description " + assetPath + ".json was not found");
    std::unique_ptr<UIPackage> pkg = Parse(text->GetText(), assetPath);
    if (GetByName(pkg->m_name)) throw Error("UI package '" + assetPath + "': a package named '" + pkg->m_name + "' is loaded already");
    pkg->m_load = std::move(load);
    Packages().push_back(std::move(pkg));
    return Packages().back().get();
}

// Ids are searched through the whole list before names, so when one package's id equals another's
// name, the id wins. An unknown key does nothing.
void UIPackage::RemovePackage(const std::string& idOrName) {
    auto& list = Packages();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p->m_id == idOrName; });
    if (it == list.end()) it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p->m_name == idOrName; });
    if (it == list.end()) return;
    // The package leaves the list before it is disposed, so release hooks that look packages up no
    // longer find it, and the local pointer keeps it alive until Dispose returns.
    std::unique_ptr<UIPackage> gone = std::move(*it);
    list.erase(it);
    gone->Dispose();
}

void UIPackage::RemoveAllPackages() {
    // The whole list is taken out first, so hooks run by Dispose see no packages and cannot
    // disturb this loop by changing the shared list.
    auto list = std::move(Packages());
    Packages().clear();
    for (auto& p : list) p->Dispose();
}

UIPackage* UIPackage::GetById(const std::string& id) {
    for (auto& p : Packages())
        if (p->m_id == id) return p.get();
    return nullptr;
}

UIPackage* UIPackage::GetByName(const std::string& name) {
    for (auto& p : Packages())
        if (p->m_name == name) return p.get();
    return nullptr;
}

const std::vector<std::unique_ptr<UIPackage>>& UIPackage::GetPackages() { return Packages(); }

PackageItem* UIPackage::GetItemByName(const std::string& name) {
    for (auto& i : m_items)
        if (i->name == name) return i.get();
    return nullptr;
}

std::string UIPackage::GetItemURL(const std::string& pkgName, const std::string& resName) {
    return std::string(URL_PREFIX) + pkgName + "/" + resName;
}

PackageItem* UIPackage::GetItemByURL(const std::string& url) {
    const std::string prefix = URL_PREFIX;
    // Searching backwards from position 0 can match only at the start of the string.
    if (url.rfind(prefix, 0) != 0) return nullptr;
    const size_t slash = url.find('/', prefix.size());
    if (slash == std::string::npos) return nullptr;
    UIPackage* pkg = GetByName(url.substr(prefix.size(), slash - prefix.size()));
    return pkg ? pkg->GetItemByName(url.substr(slash + 1)) : nullptr;
}

Object* UIPackage::GetItemAsset(PackageItem& item) {
    if (!item.loaded) {
        // Set before the callback runs, so a load that returns null is remembered too and is not
        // tried again until Dispose clears the flag.
        item.loaded = true;
        AssetType type = AssetType::Any;
        switch (item.type) {
            case PackageItemType::Image: type = AssetType::Texture; break;
            case PackageItemType::Sound: type = AssetType::AudioClip; break;
            case PackageItemType::Skeleton: type = AssetType::SkeletonData; break;
            case PackageItemType::Component: return nullptr;
        }
        // The callback receives this by reference and may change it. Resetting it keeps a choice
        // made before a Dispose from carrying over to the next load.
        item.destroyMethod = DestroyMethod::Destroy;
        // With id "ui/Main", file "icon" and extension ".png", the callback is asked for
        // "ui/Main/icon" and ".png".
        if (m_load) item.asset = m_load(m_id + "/" + item.file, item.ext, type, item.destroyMethod);
    }
    return item.asset.Get();
}

// The wrapper is made once and kept in the item, so elements showing the same image share it.
// Items of other types, and assets that are not a Texture2D, give null.
std::shared_ptr<NTexture> UIPackage::GetItemTexture(PackageItem& item) {
    if (item.type != PackageItemType::Image) return nullptr;
    if (!item.texture) {
        auto* tex = dynamic_cast<Texture2D*>(GetItemAsset(item));
        if (!tex) return nullptr;
        item.texture = std::make_shared<NTexture>(tex);
    }
    return item.texture;
}

std::unique_ptr<Element> UIPackage::CreateObject(const std::string& resName) {
    PackageItem* item = GetItemByName(resName);
    // Each top-level call starts with a full budget, which Build passes down by reference so that
    // the whole tree draws on it.
    int budget = kMaxElements;
    return item ? Build(*item, 0, budget) : nullptr;
}

// Returns null when the budget is spent, the nesting is too deep or the item is a sound or
// skeleton. Callers leave such a child out and go on with the rest.
std::unique_ptr<Element> UIPackage::Build(const PackageItem& item, int depth, int& budget) {
    if (--budget < 0) return nullptr;
    if (item.type == PackageItemType::Image) {
        auto img = std::make_unique<Image>(item.name);
        // Fetching the texture fills the item's cached fields, hence the cast; the items
        // themselves are stored as non-const objects.
        img->texture = GetItemTexture(const_cast<PackageItem&>(item));
        img->SetSize(item.width, item.height);
        return img;
    }
    // The outermost component has depth 0, so depth 16 is still built and 17 is dropped. This also
    // ends the recursion when a component contains itself.
    if (item.type != PackageItemType::Component || depth > kMaxNesting) return nullptr;
    auto comp = std::make_unique<Container>(item.name);
    comp->SetSize(item.width, item.height);
    for (const ElementSpec& s : item.children) {
        std::unique_ptr<Element> child;
        // The text and loader branches take from the budget without testing it, so it has to be
        // tested here.
        if (budget <= 0) break;
        if (s.type == "text") {
            --budget;
            auto t = std::make_unique<TextField>(s.name);
            TextFormat f;
            f.font = s.font;
            f.size = s.size;
            f.color = s.color;
            f.letterSpacing = s.letterSpacing;
            t->SetTextFormat(f);
            t->SetText(s.text);
            child = std::move(t);
        } else if (s.type == "loader") {
            --budget;
            auto l = UIObjectFactory::NewLoader();
            l->SetName(s.name);
            l->SetSize(s.width, s.height);
            l->SetUrl(s.url);
            child = std::move(l);
        } else if (PackageItem* src = GetItemByName(s.src)) {
            child = Build(*src, depth + 1, budget);
            // Build named the element after its item; the name from the child's description
            // replaces that, even when it is empty.
            if (child) child->SetName(s.name);
        }
        if (!child) continue;
        child->SetPosition(s.x, s.y);
        // Text keeps the size its layout measured. Other children keep the size they were built
        // with unless the description gives a positive width or height.
        if (s.type != "text" && (s.width > 0 || s.height > 0)) child->SetSize(s.width, s.height);
        comp->AddChild(std::move(child));
    }
    return comp;
}

std::unique_ptr<Element> UIPackage::CreateObject(const std::string& pkgName, const std::string& resName) {
    UIPackage* pkg = GetByName(pkgName);
    return pkg ? pkg->CreateObject(resName) : nullptr;
}

std::unique_ptr<Element> UIPackage::CreateObjectFromURL(const std::string& url) {
    PackageItem* item = GetItemByURL(url);
    // The item's owner is the package that was just found, so no second lookup by name is needed.
    return item ? item->owner->CreateObject(item->name) : nullptr;
}

// Items that were never asked for are skipped. The hooks run while the asset is still referenced,
// and clearing the loaded flag last lets GetItemAsset ask the callback again. The parsed items
// stay.
void UIPackage::Dispose() {
    for (auto& item : m_items) {
        if (!item->loaded) continue;
        Object* asset = item->asset.Get();
        // This hook does not depend on the destroy method, unlike the texture and clip hooks
        // below, which need Custom.
        if (item->type == PackageItemType::Skeleton && asset && CustomDestroySkeletonMethod) CustomDestroySkeletonMethod(asset);
        if (item->destroyMethod == DestroyMethod::Custom && asset) {
            if (auto* tex = dynamic_cast<Texture2D*>(asset); tex && TextureDestroyMethod) TextureDestroyMethod(tex);
            if (auto* clip = dynamic_cast<AudioClip*>(asset); clip && AudioClipDestroyMethod) AudioClipDestroyMethod(clip);
        }
        // Elements may still share the wrapper, so it is released explicitly; the reset only gives
        // up the package's own share.
        if (item->texture) item->texture->Release();
        item->texture.reset();
        item->asset.Reset();
        item->loaded = false;
    }
}

// Runs no release hooks: RemovePackage and RemoveAllPackages call Dispose before the package is
// destroyed.
UIPackage::~UIPackage() = default;

ENGINE_REGISTER(UIPackage) {
    lua::Class<UIPackage>("engine.ui.UIPackage")
        .Property("id", [](const UIPackage& p) { return p.GetId(); })
        .Property("name", [](const UIPackage& p) { return p.GetName(); })
        .Static("GetByName", &UIPackage::GetByName)
        .Static("GetById", &UIPackage::GetById)
        .Static("GetItemURL", &UIPackage::GetItemURL);
}

}  // namespace engine::ui
