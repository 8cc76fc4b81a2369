/*
 * Finds resource files by extensionless path, turns them into assets and caches them in the
 * AssetStore. A load checks the path, searches the folder and only then asks the cache, because
 * the cache key needs the kind the search settled on. Direct, asynchronous and nested loads all
 * end in the same Load function; nested ones reach it through the context handed to the asset
 * factory. They share the cache and the set of keys now being loaded.
 */
#include "engine/assets/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetFactory.h"
#include "engine/assets/SafePath.h"
#include "engine/assets/detail/AssetStore.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/base/Error.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

const std::string SourceName = "Resources";

// Drops only the last extension: "menu.v2.json" gives "menu.v2". A name whose only dot comes
// first, such as ".cache", stays whole.
std::string Stem(const std::string& fileName) {
    auto dot = fileName.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? fileName : fileName.substr(0, dot);
}

struct Found {
    fs::path file;
    AssetType type = AssetType::Any;
};

// The file for path and the kind to load it as. Several files may share the name: the first (by
// file name) whose extension holds the asked-for kind wins, else the first one, loaded as that kind.
std::optional<Found> FindResource(const std::string& path, AssetType type) {
    const fs::path full = fs::path(Resources::GetRootPath()) / path;
    const fs::path dir = full.parent_path();
    // The asked-for name is not cut at its dots, so "menu.v2" finds menu.v2.json, while
    // "menu.json" does not find menu.json itself.
    const std::string stem = full.filename().string();
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return std::nullopt;
    std::vector<fs::path> candidates;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && Stem(entry.path().filename().string()) == stem)
            candidates.push_back(entry.path());
    if (candidates.empty()) return std::nullopt;
    // Directory iteration has no fixed order; sorting makes the choice among files of one name
    // repeatable.
    std::sort(candidates.begin(), candidates.end());
    for (const fs::path& c : candidates) {
        const AssetType natural = AssetTypeFromExtension(c.extension().string());
        if (type == AssetType::Any || natural == type) return Found{c, natural};
    }
    return Found{candidates.front(), type};
}

class ResourcesLoadContext : public AssetLoadContext {
public:
    Asset* Load(const std::string& assetPath, AssetType type) override;
    const std::string& GetSourceName() const override { return SourceName; }
};

// Keys of the loads in progress, shared by nested calls so that a cycle of references is noticed.
std::set<std::string>& Loading() {
    static std::set<std::string> loading;
    return loading;
}

Asset* Load(const std::string& path, AssetType type) {
    if (!IsSafeRelativePath(path)) {
        Debug::LogError("Resources: refused path '" + path + "' (it must stay inside the resources folder)");
        return nullptr;
    }
    // The folder is searched even for a cached asset, so once its file is gone a load answers null
    // although the object is still held.
    std::optional<Found> found = FindResource(path, type);
    if (!found) return nullptr;
    // Built from the kind found, not the kind asked for: a load with Any and one naming the file's
    // natural kind share one object.
    const std::string key = path + "|" + AssetTypeName(found->type);
    auto& cache = detail::AssetStore::Get().resources;
    if (auto it = cache.find(key); it != cache.end()) {
        // An asset destroyed elsewhere can still sit in the cache; it is freed here and loaded
        // afresh below.
        if (!it->second->IsDestroyed()) return it->second.get();
        detail::FreeAsset(std::move(it->second));
        cache.erase(it);
    }
    // If A loads B and B loads A again, the inner load of A finds its key present and gets null
    // instead of recursing without end.
    if (!Loading().insert(key).second) {
        Debug::LogError("Resources: '" + path + "' refers to itself while loading");
        return nullptr;
    }
    std::unique_ptr<Asset> asset;
    try {
        std::ifstream in(found->file, std::ios::binary);
        if (!in) throw Error("cannot open " + found->file.string());
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ResourcesLoadContext context;
        asset = detail::CreateAsset(found->type, path, std::move(bytes).str(), context);
    } catch (const std::exception& e) {
        Debug::LogError("Resources: cannot load '" + path + "' as " + AssetTypeName(found->type) + ": " + e.what());
    }
    // Removed after a failed load too; a key left behind would make the next attempt look like a
    // self-reference.
    Loading().erase(key);
    if (!asset) return nullptr;
    Asset* raw = asset.get();
    // Nested loads may have added entries meanwhile; the reference to the map stays valid through
    // insertions.
    cache[key] = std::move(asset);
    return raw;
}

Asset* ResourcesLoadContext::Load(const std::string& assetPath, AssetType type) {
    return engine::Load(assetPath, type);
}

}  // namespace

std::string Resources::GetRootPath() { return Application::GetStreamingAssetsPath() + "/Resources"; }

Asset* Resources::Load(const std::string& path, AssetType type) { return engine::Load(path, type); }

std::shared_ptr<ResourceRequest> Resources::LoadAsync(const std::string& path, AssetType type) {
    auto request = std::make_shared<ResourceRequest>([path, type] { return engine::Load(path, type); });
    // The posted job shares ownership of the request, so it completes even if the caller drops its
    // pointer.
    Engine::Post([request] { request->Complete(); });
    return request;
}

void Resources::UnloadAsset(Asset* asset) {
    // The store is asked first; an asset it does not hold is passed on to the bundles.
    if (!detail::AssetStore::Get().UnloadAsset(asset)) AssetBundle::ForgetLoadedAsset(asset);
}

std::shared_ptr<AsyncOperation> Resources::UnloadUnusedAssets() {
    detail::AssetStore::Get().Sweep();
    AssetBundle::ForgetAllDestroyedAssets();
    return AsyncOperation::MakeDone();
}

}  // namespace engine
