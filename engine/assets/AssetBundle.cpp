#include "engine/assets/AssetBundle.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <utility>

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
    Asset* Load(const std::string& assetPath, AssetType type) override { return m_bundle.LoadCached(assetPath, type); }
    const std::string& GetSourceName() const override { return m_bundle.GetBundleName(); }

private:
    AssetBundle& m_bundle;
};

namespace detail {

std::string ReadBundleBytes(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) throw Error("bundle '" + path + "': cannot open the file (no such file)");
    if (!std::filesystem::is_regular_file(path, ec)) throw Error("bundle '" + path + "': cannot open the file (not a file)");
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw Error("bundle '" + path + "': cannot open the file");
    const std::streamoff size = in.tellg();
    if (size < 0) throw Error("bundle '" + path + "': read error");
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) throw Error("bundle '" + path + "': read error");
    return bytes;
}

AssetBundle* AdoptBundle(BundleFile file, const std::string& nameForErrors) {
    AssetStore& store = AssetStore::Get();
    if (store.FindBundle(file.GetBundleName())) {
        Debug::LogError("bundle '" + file.GetBundleName() + "' (" + nameForErrors +
                        "): a bundle of that name is already loaded");
        return nullptr;
    }
    store.bundles.push_back(std::unique_ptr<AssetBundle>(new AssetBundle(std::move(file))));
    return store.bundles.back().get();
}

}  // namespace detail

AssetBundle::AssetBundle(BundleFile file) : m_file(std::move(file)) { SetName(m_file.GetBundleName()); }

AssetBundle::~AssetBundle() {
    for (auto& [path, asset] : m_loaded) detail::FreeAsset(std::move(asset));
}

// The state a bundle read shares between the main thread and the read thread. Whoever claims the
// read first does it; the other side waits for it (main thread) or drops it (read thread).
struct AssetBundleCreateRequest::State {
    std::mutex mutex;
    std::condition_variable readDone;
    enum class Phase { Waiting, Reading, Read } phase = Phase::Waiting;
    bool fromMemory = false;
    std::string path, bytes, name;
    int generation = detail::AssetStore::Get().generation;  // made on the main thread
    std::optional<BundleFile> file;
    std::string error;

    // Answers false, doing nothing, when the read was claimed already.
    bool ClaimAndRead() {
        {
            std::lock_guard lock(mutex);
            if (phase != Phase::Waiting) return false;
            phase = Phase::Reading;
        }
        std::optional<BundleFile> result;
        std::string fault;
        try {
            result = BundleFile::Parse(fromMemory ? std::move(bytes) : detail::ReadBundleBytes(path), name);
        } catch (const std::exception& e) {
            fault = e.what();
        }
        {
            std::lock_guard lock(mutex);
            file = std::move(result);
            error = std::move(fault);
            phase = Phase::Read;
        }
        readDone.notify_all();
        return true;
    }
    // Main thread: the read is finished when this returns.
    void EnsureRead() {
        if (ClaimAndRead()) return;
        std::unique_lock lock(mutex);
        readDone.wait(lock, [&] { return phase == Phase::Read; });
    }
    bool IsRead() {
        std::lock_guard lock(mutex);
        return phase == Phase::Read;
    }
};

AssetBundleCreateRequest::AssetBundleCreateRequest(std::shared_ptr<State> state) : m_state(std::move(state)) {}
AssetBundleCreateRequest::~AssetBundleCreateRequest() = default;

AssetBundle* AssetBundleCreateRequest::GetAssetBundle() {
    Complete();
    return m_bundle.Get();
}

float AssetBundleCreateRequest::GetProgress() const {
    if (IsDone()) return 1.0f;
    return m_state->IsRead() ? 0.9f : 0.0f;
}

void AssetBundleCreateRequest::Complete() {
    if (IsDone()) return;
    m_state->EnsureRead();
    // A read started before an engine shutdown loads nothing into the run after it.
    const bool stale = m_state->generation != detail::AssetStore::Get().generation;
    if (!stale && m_state->file)
        m_bundle = detail::AdoptBundle(std::move(*m_state->file), m_state->name);
    else if (!stale)
        Debug::LogError(m_state->error);
    m_state->file.reset();
    Finish();
}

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

namespace {
std::shared_ptr<AssetBundleCreateRequest> StartRead(std::shared_ptr<AssetBundleCreateRequest::State> state) {
    auto request = std::make_shared<AssetBundleCreateRequest>(state);
    detail::RunOnReadThread([state, request] {
        if (!state->ClaimAndRead()) return;  // the main thread took it over
        Engine::Post([request] { request->Complete(); });
    });
    return request;
}
}  // namespace

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path) {
    auto state = std::make_shared<AssetBundleCreateRequest::State>();
    state->path = path;
    state->name = path;
    return StartRead(std::move(state));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::string bytes,
                                                                           const std::string& nameForErrors) {
    auto state = std::make_shared<AssetBundleCreateRequest::State>();
    state->fromMemory = true;
    state->bytes = std::move(bytes);
    state->name = nameForErrors;
    return StartRead(std::move(state));
}

std::vector<AssetBundle*> AssetBundle::GetAllLoadedAssetBundles() {
    std::vector<AssetBundle*> out;
    for (auto& b : detail::AssetStore::Get().bundles) out.push_back(b.get());
    return out;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects) {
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
    return e ? e->type : AssetType::Any;
}

Asset* AssetBundle::LoadAsset(const std::string& assetPath, AssetType type) {
    if (IsDestroyed()) return nullptr;
    return LoadCached(assetPath, type);
}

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
    if (m_loading.count(assetPath)) {
        Debug::LogError("bundle '" + GetBundleName() + "': '" + assetPath + "' refers to itself while loading");
        return nullptr;
    }
    m_loading.insert(assetPath);
    std::unique_ptr<Asset> asset;
    try {
        BundleLoadContext context(*this);
        asset = detail::CreateAsset(entry->type, assetPath, std::string(m_file.GetData(*entry)), context);
    } catch (const std::exception& e) {
        Debug::LogError("bundle '" + GetBundleName() + "': cannot load '" + assetPath + "' as " +
                        AssetTypeName(entry->type) + ": " + e.what());
    }
    m_loading.erase(assetPath);
    if (!asset) return nullptr;
    Asset* raw = asset.get();
    m_loaded[assetPath] = std::move(asset);
    return raw;
}

bool AssetBundle::ForgetAsset(const Asset* asset) {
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
    Ref<AssetBundle> self(this);
    auto request = std::make_shared<AssetBundleRequest>([self, assetPath, type]() -> Asset* {
        AssetBundle* bundle = self.Get();
        return bundle ? bundle->LoadAsset(assetPath, type) : nullptr;
    });
    Engine::Post([request] { request->Complete(); });
    return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    detail::AssetStore& store = detail::AssetStore::Get();
    std::unique_ptr<AssetBundle> self = store.TakeBundle(this);
    if (!self) return;  // not a registered bundle (already unloaded)
    for (auto& [path, asset] : m_loaded) {
        if (!asset) continue;
        if (!unloadAllLoadedObjects && !asset->IsDestroyed())
            store.orphans.push_back(std::move(asset));
        else
            detail::FreeAsset(std::move(asset));
    }
    m_loaded.clear();
    MarkDestroyed();
    // self frees the bundle on return.
}

}  // namespace engine
