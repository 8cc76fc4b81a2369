/*
 * Opens asset bundles from files or memory, keeps them in one list that owns them, and builds
 * their assets on first request. Bytes are parsed into a BundleFile and adopted into the list
 * unless a bundle of that name is already there. Asset requests end in LoadCached, which answers
 * from the bundle's cache or runs the asset factory, and the factory may call back for siblings.
 * Callers get raw pointers while the bundle keeps ownership. Unload takes the bundle off the list
 * and either frees its assets or hands the live ones to the asset store.
 */
#include "engine/assets/AssetBundle.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/assets/AssetFactory.h"
#include "engine/assets/detail/AssetStore.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"
#include "engine/base/Error.h"

namespace engine {

// Lets a factory load siblings from the bundle it is loading from.
class BundleLoadContext : public AssetLoadContext {
public:
    explicit BundleLoadContext(AssetBundle& bundle) : m_bundle(bundle) {}
    // Goes through LoadCached, so siblings share the cache and the guard against assets that refer
    // to themselves.
    Asset* Load(const std::string& assetPath, AssetType type) override { return m_bundle.LoadCached(assetPath, type); }
    const std::string& GetSourceName() const override { return m_bundle.GetBundleName(); }

private:
    AssetBundle& m_bundle;
};

namespace {
// The loaded bundles, in load order.
std::vector<std::unique_ptr<AssetBundle>>& Loaded() {
    // Created on first call, so it does not depend on the order in which static objects are
    // initialised. The unique_ptr elements keep bundle addresses stable when the vector grows.
    static std::vector<std::unique_ptr<AssetBundle>> bundles;
    return bundles;
}

AssetBundle* FindLoaded(const std::string& name) {
    for (auto& b : Loaded())
        if (b->GetBundleName() == name) return b.get();
    return nullptr;
}

// Bundles, orphans and resources go when the engine shuts down, so tests never see each other's.
// The store's reset raises its generation: a bundle read still under way then finishes as null.
const bool g_shutdownHook = (Engine::AddShutdownHandler([] {
                                 while (!Loaded().empty()) Loaded().back()->Unload(true);
                                 // Each Unload removes its bundle from the list, which is what
                                 // ends the loop above. The reset comes last because Unload still
                                 // uses the store.
                                 detail::AssetStore::Get().Reset();
                             }),
                             true);
}  // namespace

namespace detail {

std::string ReadBundleBytes(const std::string& path) {
    // With an error code the filesystem queries return false on failure and do not throw their own
    // exception type, so such failures also leave as Error.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw Error("bundle '" + path + "': cannot open the file (no such file)");
    if (!std::filesystem::is_regular_file(path, ec)) throw Error("bundle '" + path + "': cannot open the file (not a file)");
    // Opening at the end makes tellg give the file size; binary mode keeps the bytes unchanged.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw Error("bundle '" + path + "': cannot open the file");
    const std::streamoff size = in.tellg();
    if (size < 0) throw Error("bundle '" + path + "': read error");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    // A file that yields fewer bytes than its measured size fails here. An empty file passes and
    // gives an empty string, which is left to the parser to judge.
    if (!in.read(bytes.data(), size)) throw Error("bundle '" + path + "': read error");
    return bytes;
}

// Puts a parsed bundle into the list and returns a pointer the list owns. The name compared is the
// one inside the bundle, not the path, so two files with the same inner name clash: the second is
// logged and dropped, and the first stays as it was.
AssetBundle* AdoptBundle(BundleFile file, const std::string& nameForErrors) {
    if (FindLoaded(file.GetBundleName())) {
        Debug::LogError("bundle '" + file.GetBundleName() + "' (" + nameForErrors +
                        "): a bundle of that name is already loaded");
        return nullptr;
    }
    Loaded().push_back(std::unique_ptr<AssetBundle>(new AssetBundle(std::move(file))));
    return Loaded().back().get();
}

}  // namespace detail

// The name is read from m_file because the parameter has already been moved from.
AssetBundle::AssetBundle(BundleFile file) : m_file(std::move(file)) { SetName(m_file.GetBundleName()); }

// After Unload the map is empty, so this loop has work only for a bundle destroyed without it.
AssetBundle::~AssetBundle() {
    for (auto& [path, asset] : m_loaded) detail::FreeAsset(std::move(asset));
}

// Turns an Error from reading or parsing into a log line and null; other exception types pass
// through.
AssetBundle* AssetBundle::LoadFromFile(const std::string& path) {
    try {
        return detail::AdoptBundle(BundleFile::Parse(detail::ReadBundleBytes(path), path), path);
    } catch (const Error& e) {
        Debug::LogError(e.what());
        return nullptr;
    }
}

AssetBundle* AssetBundle::LoadFromMemory(std::string bytes, const std::string& nameForErrors) {
    try {
        return detail::AdoptBundle(BundleFile::Parse(std::move(bytes), nameForErrors), nameForErrors);
    } catch (const Error& e) {
        Debug::LogError(e.what());
        return nullptr;
    }
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    return AssetBundleCreateRequest::ReadFile(path);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::string bytes,
                                                                           const std::string& nameForErrors) {
    return AssetBundleCreateRequest::ReadMemory(std::move(bytes), nameForErrors);
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (auto& b : Loaded()) out.push_back(b.get());
    return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
    // Walks a copy of the list, because each Unload erases from the real one.
    for (AssetBundle* b : GetAllLoadedAssetBundles()) b->Unload(unloadAllObjects);
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    out.reserve(m_file.GetEntries().size());
    for (const auto& e : m_file.GetEntries()) out.push_back(e.path);
    return out;
}

AssetType AssetBundle::GetAssetType(const std::string& assetPath) const {
    const BundleFile::Entry* e = m_file.Find(assetPath);
    // Any also stands for a path the bundle does not have.
    return e ? e->type : AssetType::Any;
}

Asset* AssetBundle::LoadAsset(const std::string& assetPath, AssetType type) {
    if (IsDestroyed()) return nullptr;
    return LoadCached(assetPath, type);
}

// Looks up the entry, then the cache, then builds the asset. The result is null for an unknown
// path, another type than asked for, a self-reference or a factory failure. Failures are not
// cached, so a later call tries again.
Asset* AssetBundle::LoadCached(const std::string& assetPath, AssetType type) {
    const BundleFile::Entry* entry = m_file.Find(assetPath);
    if (!entry || (type != AssetType::Any && type != entry->type)) return nullptr;
    auto it = m_loaded.find(assetPath);
    if (it != m_loaded.end()) {
        if (!it->second->IsDestroyed()) return it->second.get();
        // Destroyed by someone else: forget it and make a fresh one.
        detail::FreeAsset(std::move(it->second));
        m_loaded.erase(it);
    }
    // Catches cycles: if A's factory loads B and B's asks for A, A is marked as loading but not
    // yet cached, so B gets null and the recursion ends.
    if (m_loading.count(assetPath)) {
        Debug::LogError("bundle '" + GetBundleName() + "': '" + assetPath + "' refers to itself while loading");
        return nullptr;
    }
    m_loading.insert(assetPath);
    std::unique_ptr<Asset> asset;
    try {
        BundleLoadContext context(*this);
        // The factory gets its own copy of the entry's bytes.
        asset = detail::CreateAsset(entry->type, assetPath, std::string(m_file.GetData(*entry)), context);
    } catch (const std::exception& e) {
        Debug::LogError("bundle '" + GetBundleName() + "': cannot load '" + assetPath + "' as " +
                        AssetTypeName(entry->type) + ": " + e.what());
    }
    // Reached after success and after a caught failure alike. A path left in the set would make
    // every later load of it look like a self-reference.
    m_loading.erase(assetPath);
    if (!asset) return nullptr;
    Asset* raw = asset.get();
    // Stored by key, since nested loads may have changed the map since the lookup. The raw pointer
    // is taken first because the move empties the unique_ptr.
    m_loaded[assetPath] = std::move(asset);
    return raw;
}

// Searches the bundles until one owns the asset and releases it; false means none does.
bool AssetBundle::ForgetLoadedAsset(const Asset* asset) {
    for (auto& b : Loaded())
        if (b->ForgetAsset(asset)) return true;
    return false;
}

int AssetBundle::ForgetAllDestroyedAssets() {
    int freed = 0;
    for (auto& b : Loaded()) freed += b->ForgetDestroyedAssets();
    return freed;
}

bool AssetBundle::ForgetAsset(const Asset* asset) {
    // The map is keyed by path, so finding an asset by address takes a walk over all entries.
    for (auto it = m_loaded.begin(); it != m_loaded.end(); ++it)
        if (it->second.get() == asset) {
            detail::FreeAsset(std::move(it->second));
            m_loaded.erase(it);
            return true;
        }
    return false;
}

int AssetBundle::ForgetDestroyedAssets() {
    int freed = 0;
    // No step in the loop header: erase already returns the next entry, and stepping again would
    // skip one.
    for (auto it = m_loaded.begin(); it != m_loaded.end();) {
        if (it->second->IsDestroyed()) {
            detail::FreeAsset(std::move(it->second));
            it = m_loaded.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& assetPath, AssetType type) {
    // The load runs later, so the bundle is held through a Ref; if it is gone by then, the request
    // yields null.
    Ref<AssetBundle> self(this);
    auto request = std::make_shared<AssetBundleRequest>([self, assetPath, type]() -> Asset* {
        AssetBundle* bundle = self.Get();
        return bundle ? bundle->LoadAsset(assetPath, type) : nullptr;
    });
    // The posted call shares ownership, so the request lives until completion even if the caller
    // drops it.
    Engine::Post([request] { request->Complete(); });
    return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    auto& loaded = Loaded();
    auto it = std::find_if(loaded.begin(), loaded.end(), [&](auto& b) { return b.get() == this; });
    if (it == loaded.end()) return;  // not a registered bundle (already unloaded)
    // Ownership moves to a local before the erase; otherwise erasing the entry would delete this
    // object while its method is still running.
    std::unique_ptr<AssetBundle> self = std::move(*it);
    loaded.erase(it);
    detail::AssetStore& store = detail::AssetStore::Get();
    for (auto& [path, asset] : m_loaded) {
        if (!asset) continue;
        // Without unloadAllLoadedObjects, live assets move to the store's orphans and pointers to
        // them stay good. Assets already marked destroyed are freed in both cases.
        if (!unloadAllLoadedObjects && !asset->IsDestroyed())
            store.orphans.push_back(std::move(asset));
        else
            detail::FreeAsset(std::move(asset));
    }
    // Emptied before self goes, so the destructor does not pass the same entries to FreeAsset
    // again.
    m_loaded.clear();
    MarkDestroyed();
    // self frees the bundle on return.
}

ENGINE_REGISTER(AssetBundle) {
    // Scripts may leave out the type, which then defaults to Any and accepts whatever type the
    // entry has.
    lua::Class<AssetBundle>("engine.AssetBundle").Base<Object>()
        .Method("LoadAsset", [](AssetBundle& b, const std::string& path, AssetType type) { return b.LoadAsset(path, type); },
                lua::Defaults(AssetType::Any))
        .Method("LoadAssetAsync", &AssetBundle::LoadAssetAsync, lua::Defaults(AssetType::Any))
        .Method("Unload", &AssetBundle::Unload)
        .Method("Contains", &AssetBundle::Contains)
        .Method("GetAllAssetNames", &AssetBundle::GetAllAssetNames);
}

}  // namespace engine
