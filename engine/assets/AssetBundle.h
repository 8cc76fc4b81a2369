#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/BundleFile.h"

namespace engine {

class AssetBundle;
class AssetBundleCreateRequest;
class AssetBundleRequest;
namespace detail {
AssetBundle* AdoptBundle(BundleFile file, const std::string& nameForErrors);
}

// A loaded bundle file. The engine owns every loaded bundle (GetAllLoadedAssetBundles) until Unload;
// pointers are good until then, Ref<AssetBundle> checks. At most one bundle of a name is loaded.
// Main thread only.
class AssetBundle : public Object {
public:
    // Null, with one Debug::LogError naming the bundle and the fault, when the file is missing,
    // damaged (header, index, checksum) or a bundle of that name is already loaded.
    static AssetBundle* LoadFromFile(const std::string& path);
    static AssetBundle* LoadFromMemory(std::string bytes, const std::string& nameForErrors);
    // The read and the checks run on a worker thread; the bundle is made on the main thread in the
    // next frame (or at once, when the request's bundle is asked for first). Failures are logged as
    // for the synchronous loads, once.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::string bytes,
                                                                         const std::string& nameForErrors);
    // In load order.
    static std::vector<AssetBundle*> GetAllLoadedAssetBundles();
    // Unloads every loaded bundle (Unload on each).
    static void UnloadAllAssetBundles(bool unloadAllObjects);

    const std::string& GetBundleName() const { return m_file.GetBundleName(); }
    bool Contains(const std::string& assetPath) const { return m_file.Find(assetPath) != nullptr; }
    // In index order.
    std::vector<std::string> GetAllAssetNames() const;
    // The stored type of an asset; Any when the bundle does not hold it.
    AssetType GetAssetType(const std::string& assetPath) const;
    // Same object for the same asset each time; null when absent or of another type (Any matches
    // every type). A factory failure is logged once per call and answers null.
    Asset* LoadAsset(const std::string& assetPath, AssetType type = AssetType::Any);
    template <class T>
    T* LoadAsset(const std::string& assetPath) {
        return dynamic_cast<T*>(LoadAsset(assetPath, T::StaticType));
    }
    // Done in the next frame; reading the asset of an unfinished request loads it at once. A bundle
    // unloaded meanwhile answers null.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& assetPath,
                                                       AssetType type = AssetType::Any);
    // unloadAllLoadedObjects: the assets loaded from it are destroyed too; otherwise they stay alive
    // until the unreferenced-asset sweep frees them. The bundle itself is destroyed and freed: this
    // pointer is dead after the call.
    void Unload(bool unloadAllLoadedObjects);
    const char* GetTypeName() const override { return "AssetBundle"; }
    ~AssetBundle() override;

private:
    // Bundles are made only by the loads above, which register them.
    explicit AssetBundle(BundleFile file);
    friend AssetBundle* detail::AdoptBundle(BundleFile file, const std::string& nameForErrors);
    friend class BundleLoadContext;
    friend class Resources;
    Asset* LoadCached(const std::string& assetPath, AssetType type);
    // Destroys and frees one loaded asset of this bundle; false when it is not one.
    bool ForgetAsset(const Asset* asset);
    // Frees loaded assets destroyed by someone else; answers how many.
    int ForgetDestroyedAssets();
    // The two above over every loaded bundle.
    static bool ForgetLoadedAsset(const Asset* asset);
    static int ForgetAllDestroyedAssets();

    BundleFile m_file;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> m_loaded;
    std::set<std::string, std::less<>> m_loading;  // guards factories that load siblings against cycles
};

namespace detail {
// Makes and registers a bundle from a checked file, or logs the refusal (name taken) and answers null.
AssetBundle* AdoptBundle(BundleFile file, const std::string& nameForErrors);
// Reads a whole file; throws engine::Error "bundle '<path>': ..." when it cannot.
std::string ReadBundleBytes(const std::string& path);
}  // namespace detail

}  // namespace engine
