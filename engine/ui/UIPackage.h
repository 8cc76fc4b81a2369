#pragma once
// UI packages: a JSON description (docs/formats.md, "UI packages") of images, sounds, skeletons and
// components, whose assets the package asks for through its resource-load callback when first used.
// The callback answers the asset and chooses the destroy method of each resource; resources with
// the custom method are handed to the release hooks when the package frees them (disposal), and
// the skeleton-destroy hook gets the asset of each loaded skeleton item. Items are found by name
// and by item URL "ui://" + package name + "/" + item name. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetType.h"
#include "engine/base/Object.h"
#include "engine/math/Color.h"
#include "engine/ui/Element.h"
#include "engine/ui/NTexture.h"

namespace engine {
class AudioClip;
}

namespace engine::ui {

class UIPackage;

enum class DestroyMethod { Destroy = 0, Unload = 1, None = 2, ReleaseTemp = 3, Custom = 4 };
enum class PackageItemType { Image = 0, Component = 1, Sound = 2, Skeleton = 3 };

// One element of a component item, as the description gives it.
struct ElementSpec {
    std::string type;  // "image", "text", "loader" or "component"
    std::string name, src, text, font, url;
    float x = 0, y = 0, width = 0, height = 0;
    int size = 12, letterSpacing = 0;
    Color color = Color::Black();
};

struct PackageItem {
    UIPackage* owner = nullptr;
    std::string name, file, ext;
    PackageItemType type = PackageItemType::Image;
    float width = 0, height = 0;
    std::vector<ElementSpec> children;  // components
    // Filled at the first use.
    bool loaded = false;
    Ref<Object> asset;
    DestroyMethod destroyMethod = DestroyMethod::Destroy;
    std::shared_ptr<NTexture> texture;
};

class UIPackage {
public:
    static constexpr const char* URL_PREFIX = "ui://";
    using LoadResource =
        std::function<Object*(const std::string& name, const std::string& extension, AssetType type, DestroyMethod& method)>;

    // Release hooks: called for resources with the custom destroy method when a package frees them.
    static inline std::function<void(Texture2D*)> TextureDestroyMethod;
    static inline std::function<void(AudioClip*)> AudioClipDestroyMethod;
    static inline std::function<void(Object*)> CustomDestroySkeletonMethod;

    // The description is asked for as assetPath + ".json" (a text asset), the resources as
    // assetPath + "/" + file + ext. A package added again answers the one already there. A missing
    // or damaged description throws engine::Error naming the asset; nothing is added then.
    static UIPackage* AddPackage(const std::string& assetPath, LoadResource load);
    // By id (the asset path) or name; disposes the package's resources.
    static void RemovePackage(const std::string& idOrName);
    static void RemoveAllPackages();
    static UIPackage* GetById(const std::string& id);
    static UIPackage* GetByName(const std::string& name);
    // In the order added.
    static const std::vector<std::unique_ptr<UIPackage>>& GetPackages();

    static std::unique_ptr<Element> CreateObject(const std::string& pkgName, const std::string& resName);
    static std::unique_ptr<Element> CreateObjectFromURL(const std::string& url);
    static PackageItem* GetItemByURL(const std::string& url);
    static std::string GetItemURL(const std::string& pkgName, const std::string& resName);

    // Parses a description; throws engine::Error ("UI package '<assetName>': ...") on damage.
    static std::unique_ptr<UIPackage> Parse(const std::string& text, const std::string& assetName);

    const std::string& GetId() const { return m_id; }
    const std::string& GetName() const { return m_name; }
    PackageItem* GetItemByName(const std::string& name);
    const std::vector<std::unique_ptr<PackageItem>>& GetItems() const { return m_items; }
    // The item's asset, loaded through the callback at the first ask (null when missing).
    Object* GetItemAsset(PackageItem& item);
    // An image item's texture wrapper, shared by everything that shows the item.
    std::shared_ptr<NTexture> GetItemTexture(PackageItem& item);
    std::unique_ptr<Element> CreateObject(const std::string& resName);

    // Frees the loaded resources (the hooks above); the package stays usable and loads again.
    void Dispose();
    ~UIPackage();

private:
    std::unique_ptr<Element> Build(const PackageItem& item, int depth, int& budget);
    std::string m_id, m_name;
    LoadResource m_load;
    std::vector<std::unique_ptr<PackageItem>> m_items;
};

}  // namespace engine::ui
