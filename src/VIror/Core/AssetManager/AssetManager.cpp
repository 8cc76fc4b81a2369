/*
 * Turns asset names into shared, reference-counted handles and unloads them some time after their
 * last reference is gone. A request passes through the cache, then path resolution, then the first
 * provider that has the file, and ends in a handle that answers the callers waiting for that key.
 * Asynchronous requests for one key share a single waiter list, while requests for cached assets
 * are queued and delivered by the next step. OnInit must run first, because the component it
 * creates is what calls Update each frame. Update then drives the providers, deliveries, temporary
 * references and delayed unloads, in that order.
 */
#include "VIror/Core/AssetManager/AssetManager.h"

#include <algorithm>

#include "VIror/Base/FileUtil.h"
#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"

namespace VIror {

// The sweep runs once the count exceeds this number, so with 100 it takes 101 unloads. Update
// unloads handles in its last step and tests the count in its first, so the sweep comes one step
// later.
int AssetManager::CheckUnloadUnuseCount = 100;

namespace {
// Makes "ui\main" and "ui/main" one cache key; without it the same asset could be loaded twice
// under two handles. Upper and lower case stay distinct.
std::string Normalise(const std::string& name) {
    std::string key = name;
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}
}  // namespace

// The pointer is null once OnDestroy or the destructor has detached the manager, so a component
// that outlives it does nothing.
void AssetManager::AssetManagerEngine::Update() {
    if (assetManager) assetManager->Update();
}

AssetManager::AssetManager() = default;

// Detaches the component first so that it cannot tick a dying manager. The handles are then
// released directly rather than through UnloadAssetImp, so providers get no UnloadAsset call here.
AssetManager::~AssetManager() {
    if (engine::GameObject* go = m_engineObject.Get()) {
        if (auto* component = go->GetComponent<AssetManagerEngine>()) component->assetManager = nullptr;
    }
    for (auto& [key, handle] : m_loadedMap) AssetObject::Release(std::move(handle));
}

void AssetManager::OnInit() {
    engine::GameObject* go = engine::GameObject::Create("ResManager");
    go->SetActive(true);
    engine::GameObject::DontDestroyOnLoad(go);
    go->AddComponent<AssetManagerEngine>()->assetManager = this;
    m_engineObject = go;
    // The entry is the folder itself: "launch/ui/Launch/a" is then reported as loaded, whereas
    // "launch/ui/Launch" is looked up under "launch/ui".
    m_loadedFolderMap[Normalise("launch\\ui\\Launch")] = true;  // the launch UI counts as loaded
}

// The component loses its pointer before the object is destroyed, so an Update that still reaches
// it finds null.
void AssetManager::OnDestroy() {
    if (engine::GameObject* go = m_engineObject.Get()) {
        if (auto* component = go->GetComponent<AssetManagerEngine>()) component->assetManager = nullptr;
        engine::Object::Destroy(go);
    }
}

// "ui/main/a.prefab" gives "ui/main". A key without a slash gives the empty string, so all such
// assets share one folder entry.
std::string AssetManager::FolderOf(const std::string& key) {
    const size_t slash = key.find_last_of("/\\");
    if (slash == std::string::npos) return {};
    return Normalise(key.substr(0, slash));
}

// One loaded asset is enough to mark its folder. UnloadAssetImp leaves the mark in place, so it
// means that something was loaded from there at some time, not that it is still in memory.
void AssetManager::MarkFolderLoaded(const std::string& key) { m_loadedFolderMap.try_emplace(FolderOf(key), true); }

bool AssetManager::CheckAssetObjectFolder(const std::string& key) const {
    auto it = m_loadedFolderMap.find(FolderOf(key));
    return it != m_loadedFolderMap.end() && it->second;
}

// Walks the list backwards, so when two providers have the same path the one nearer the end wins.
// Null means that no provider has it.
std::shared_ptr<AssetProviderBase> AssetManager::FindProvider(const std::string& path) const {
    for (auto it = m_providerList.rbegin(); it != m_providerList.rend(); ++it)
        if ((*it)->FileExists(path)) return *it;
    return nullptr;
}

// Registers a freshly loaded asset. m_loadedMap owns the handle, while the other tables only refer
// to it. The key must not be cached yet, since the assignment would destroy the handle already
// stored there; callers look it up first. The temporary reference is given back by Update, so
// whoever wants to keep the handle must retain it.
AssetObject* AssetManager::MakeHandle(const std::string& key, const std::string& fullPath,
                                      const std::shared_ptr<AssetProviderBase>& provider, engine::Object* asset) {
    std::unique_ptr<AssetObject> owned = AssetObject::Create(this);
    AssetObject* handle = owned.get();
    handle->SetFullPath(fullPath);
    handle->SetKey(key);
    handle->SetProvider(provider);
    handle->SetAsset(asset);
    m_loadedMap[key] = std::move(owned);
    // If two keys lead to the same engine object, the later handle takes over this entry;
    // UnloadAssetImp therefore checks whose entry it is before erasing it.
    m_obj2AssetObjectMap[handle->GetAssetInstanceId()] = handle;
    m_autoReleaseList.emplace_back(handle);
    MarkFolderLoaded(key);
    return handle;
}

// Answers from the cache or blocks while the provider loads; null for an empty name, a missing
// file or a failed load. No reference is added for the caller, so a handle that is to be kept must
// be retained.
AssetObject* AssetManager::LoadAsset(const std::string& _assetName, engine::AssetType type) {
    if (_assetName.empty()) return nullptr;
    const std::string key = Normalise(_assetName);
    if (auto it = m_loadedMap.find(key); it != m_loadedMap.end()) return it->second.get();

    const std::string fullPath = GetFullPath(key);
    std::shared_ptr<AssetProviderBase> provider = FindProvider(fullPath);
    if (!provider) {
        // The streaming-assets path inside the Android package holds "!a"; such paths fail quietly.
        if (fullPath.find("!a") == std::string::npos) XDebug::LogError("LoadAsset path:{0}", fullPath);
        return nullptr;
    }
    engine::Object* asset = provider->LoadAsset(fullPath, type);
    if (!asset) {
        XDebug::LogError("LoadAsset asset==null path:{0}", fullPath);
        return nullptr;
    }
    AssetObject* handle = MakeHandle(key, fullPath, provider, asset);
    // Asynchronous requests for the same key are answered now instead of waiting for their own
    // load. When that load finishes, OnAsyncLoaded finds the key cached and gives the provider's
    // claim back.
    AnswerWaiters(key, handle);
    return handle;
}

// A cached asset is delivered by a later Update, a key already loading gains a waiter, and
// otherwise a load starts. With no provider the callback runs inside this call with a null handle.
// A request that joins a load gets the asset type of the request that started it.
void AssetManager::LoadAssetAsync(const std::string& _assetName, AssetsLoadCallback _callFun, std::any param,
                                  engine::AssetType type) {
    if (!_callFun || _assetName.empty()) return;
    const std::string key = Normalise(_assetName);
    if (auto it = m_loadedMap.find(key); it != m_loadedMap.end()) {
        AssetObject* handle = it->second.get();
        handle->Retain();  // the delivery's own reference, given back right after its callback
        // Cached requests are not checked for duplicates: the same callback asked for twice is
        // called twice, each time with its own param.
        m_loadedDelayCBList.push_back(CallbackObject{key, std::move(_callFun), AssetObjectRef(handle), std::move(param)});
        return;
    }
    std::vector<CallbackObject>& waiters = m_loadingCBMap[key];
    // A callback waits only once per key: requests A, B, A leave two waiters, and A is called with
    // the param of its first request.
    for (const CallbackObject& waiter : waiters)
        if (waiter.callback == _callFun) return;  // the first request's param stays
    waiters.push_back(CallbackObject{key, std::move(_callFun), {}, std::move(param)});
    // The size is 1 only when the list was empty before. That also happens when a cancel emptied
    // the list during a load: the new request then starts a second load, whose surplus result
    // OnAsyncLoaded handles.
    if (waiters.size() != 1) return;  // joins the load in flight

    const std::string fullPath = GetFullPath(key);
    std::shared_ptr<AssetProviderBase> provider = FindProvider(fullPath);
    if (!provider) {
        XDebug::LogError("LoadAssetAsync path:{0}", key);
        AnswerWaiters(key, nullptr);
        return;
    }
    // Held weakly so that a callback stored inside the provider does not keep that provider alive.
    // If it is gone by then, lock gives null and no claim is handed back.
    std::weak_ptr<AssetProviderBase> weakProvider = provider;
    provider->LoadAssetAsync(
        fullPath,
        [this, key, weakProvider](const std::string& path, engine::Object* obj) {
            OnAsyncLoaded(key, path, weakProvider.lock(), obj);
        },
        type);
}

// Settles one provider answer. A handle cached in the meantime wins over the new result, even over
// a null one; otherwise an object becomes a new handle, and a null object is logged.
void AssetManager::OnAsyncLoaded(const std::string& key, const std::string& path,
                                 const std::shared_ptr<AssetProviderBase>& provider, engine::Object* obj) {
    AssetObject* handle = nullptr;
    if (auto it = m_loadedMap.find(key); it != m_loadedMap.end()) {
        handle = it->second.get();
        // A second load of a key that is cached by now: its result makes no handle, so what the
        // provider claimed for it is given back here or its bundle could never unload.
        if (obj && provider) provider->UnloadAsset(path, nullptr);
    } else if (obj) {
        handle = MakeHandle(key, path, provider, obj);
    } else {
        XDebug::LogError("LoadAssetAsync asset==null path:{0}", path);
    }
    // Runs on failure too, with a null handle, so that no waiter is left hanging and the key can
    // be requested again.
    AnswerWaiters(key, handle);
}

// Calls everyone waiting for the key, in request order, and does nothing if nobody waits.
void AssetManager::AnswerWaiters(const std::string& key, AssetObject* handle) {
    auto it = m_loadingCBMap.find(key);
    if (it == m_loadingCBMap.end()) return;
    // The list leaves the map before any callback runs, because a callback may request the same
    // key or cancel others and so change the map. After a failed load, such a request starts a
    // fresh list and a fresh load.
    std::vector<CallbackObject> waiters = std::move(it->second);
    m_loadingCBMap.erase(it);
    size_t answered = 0;
    try {
        while (answered < waiters.size()) {
            // Counted before the call, so a waiter that throws is not called again. With three
            // waiters and a throw in the second, answered is 2 and only the third is queued for
            // the next step.
            CallbackObject& waiter = waiters[answered++];
            waiter.callback(waiter.key, handle, waiter.param);
        }
    } catch (...) {
        // The waiters not yet answered become deliveries of the next step; each holds its own
        // reference on the handle, as a delivery from the cache does.
        for (size_t i = answered; i < waiters.size(); ++i) {
            CallbackObject& waiter = waiters[i];
            if (handle) handle->Retain();
            waiter.assetObject = AssetObjectRef(handle);
            m_loadedDelayCBList.push_back(std::move(waiter));
        }
        throw;
    }
}

// Withdraws a callback from one key, matched as stored, with forward slashes. The provider's load
// is not stopped: its result is still cached, and the key's waiter list stays in the map even when
// empty.
void AssetManager::CancelLoadAsync(const std::string& _assetName, const AssetsLoadCallback& _callFun) {
    if (!_callFun) return;
    if (auto it = m_loadingCBMap.find(_assetName); it != m_loadingCBMap.end()) {
        auto& waiters = it->second;
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [&](const CallbackObject& w) { return w.callback == _callFun; }),
                      waiters.end());
    }
    auto& deliveries = m_loadedDelayCBList;
    // A partition rather than remove_if: it moves the cancelled deliveries intact to the tail,
    // where their references can still be released, and keeps the others in order. remove_if would
    // leave moved-from entries there and the references would be lost.
    auto keep = std::stable_partition(deliveries.begin(), deliveries.end(), [&](const CallbackObject& d) {
        return !(d.key == _assetName && d.callback == _callFun);
    });
    for (auto d = keep; d != deliveries.end(); ++d) d->assetObject.Release();
    deliveries.erase(keep, deliveries.end());
}

// Does the same for every key. Emptied waiter lists are not erased, so the map does not change
// while it is walked.
void AssetManager::CancelLoadAll(const AssetsLoadCallback& _callFun) {
    if (!_callFun) return;
    for (auto& [key, waiters] : m_loadingCBMap)
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [&](const CallbackObject& w) { return w.callback == _callFun; }),
                      waiters.end());
    auto& deliveries = m_loadedDelayCBList;
    auto keep = std::stable_partition(deliveries.begin(), deliveries.end(),
                                      [&](const CallbackObject& d) { return !(d.callback == _callFun); });
    for (auto d = keep; d != deliveries.end(); ++d) d->assetObject.Release();
    deliveries.erase(keep, deliveries.end());
}

// Loads a bundle without making a handle or caching anything. The callback's handle is always
// null, so it signals only that the provider has answered. With no provider the request is logged
// and the callback is not called.
void AssetManager::LoadAssetBundleAsync(const std::string& _assetName, AssetsLoadCallback _callFun, std::any param,
                                        engine::AssetType type) {
    if (_assetName.empty()) return;
    const std::string name = Normalise(_assetName);
    std::shared_ptr<AssetProviderBase> provider = FindProvider(name);
    if (!provider) {
        XDebug::LogError("LoadAssetBundleAsync path:{0},,,{1}", name, GetFullPath(name));
        return;
    }
    provider->LoadAssetBundleAsync(
        name,
        [name, callback = std::move(_callFun), param = std::move(param)](const std::string&, engine::Object*) {
            if (callback) callback(name, nullptr, param);
        },
        type);
}

// False means that no provider has the scene; true means only that the request was handed to one.
bool AssetManager::LoadScene(const std::string& _assetName, engine::LoadSceneMode mode) {
    const std::string fullPath = GetFullPath(_assetName);
    std::shared_ptr<AssetProviderBase> provider = FindProvider(fullPath);
    if (!provider) return false;
    provider->LoadScene(fullPath, mode);
    return true;
}

// With no provider the callback runs at once, inside this call, with the name as given and null.
void AssetManager::LoadSceneAsync(const std::string& _assetName, engine::LoadSceneMode mode,
                                  AssetsSceneLoadCallback _callFun) {
    const std::string fullPath = GetFullPath(_assetName);
    std::shared_ptr<AssetProviderBase> provider = FindProvider(fullPath);
    if (!provider) {
        if (_callFun) _callFun(_assetName, nullptr);
        return;
    }
    provider->LoadSceneAsync(fullPath, mode, std::move(_callFun));
}

// The provider is looked up again from the scene's path. Null when the scene is null or no
// provider has that path.
std::shared_ptr<engine::AsyncOperation> AssetManager::UnloadScene(engine::Scene* scene) {
    if (!scene) return nullptr;
    std::shared_ptr<AssetProviderBase> provider = FindProvider(GetFullPath(scene->GetPath()));
    return provider ? provider->UnLoadScene(scene) : nullptr;
}

// Finds cached handles only and never starts a load. The key must use forward slashes, as the
// stored keys do.
AssetObject* AssetManager::GetAssetObject(const std::string& key) const {
    auto it = m_loadedMap.find(key);
    return it == m_loadedMap.end() ? nullptr : it->second.get();
}

AssetObject* AssetManager::GetAssetObject(const engine::Object* obj) const {
    if (!obj) return nullptr;
    auto it = m_obj2AssetObjectMap.find(obj->GetInstanceID());
    return it == m_obj2AssetObjectMap.end() ? nullptr : it->second;
}

// Position is priority: FindProvider searches from the back, so last = true puts the provider
// ahead of the others and false makes it the fallback. Adding one that is already listed changes
// nothing, not even its place.
void AssetManager::AddAssetProvider(std::shared_ptr<AssetProviderBase> provider, bool last) {
    if (!provider || std::find(m_providerList.begin(), m_providerList.end(), provider) != m_providerList.end()) return;
    if (last)
        m_providerList.push_back(std::move(provider));
    else
        m_providerList.insert(m_providerList.begin(), std::move(provider));
}

void AssetManager::RemoveAssetProvider(const std::shared_ptr<AssetProviderBase>& provider) {
    m_providerList.erase(std::remove(m_providerList.begin(), m_providerList.end(), provider), m_providerList.end());
}

// An empty list counts as ready.
bool AssetManager::IsAllProviderReady() {
    for (auto& provider : m_providerList)
        if (!provider->IsReady()) return false;
    return true;
}

void AssetManager::Initialize(bool clear) {
    // Comes before the providers start again, because unloading handles calls back into them.
    if (clear) Clear();
    // A copy: a provider's Initialize may add or remove providers.
    const auto providers = m_providerList;
    for (auto& provider : providers) provider->Initialize(clear);
}

// Unloads idle handles without waiting for their delay; handles still referenced stay cached. The
// list is copied because unloading may change it, and a reference to a handle already gone reads
// as null.
void AssetManager::Clear() {
    for (const AssetObjectRef& ref : std::vector<AssetObjectRef>(m_delayUnloadList))
        if (AssetObject* handle = ref.Get(); handle && handle->GetRefCount() == 0) UnloadAssetImp(handle);
    m_loadingCBMap.clear();
    m_loadedCBList.clear();
    for (CallbackObject& delivery : m_loadedDelayCBList) delivery.assetObject.Release();
    m_loadedDelayCBList.clear();
    // Pending callbacks were dropped above, so this step delivers none of them. It gives back the
    // temporary references of new handles, which then go through the usual delay.
    Update();
    // Cleared last, since the step above can resolve paths and fill the cache again.
    m_searchPathCache.clear();
}

// Adding a known path again moves it to the end, where it is tried first. The path is put straight
// in front of the name, so it needs its own trailing slash.
void AssetManager::AddSearchPath(const std::string& path) {
    m_searchPathList.erase(std::remove(m_searchPathList.begin(), m_searchPathList.end(), path), m_searchPathList.end());
    m_searchPathList.push_back(path);
}

void AssetManager::ClearSearchCache() { m_searchPathCache.clear(); }

// With search paths "a/" and "b/" added in that order, "x" is tried as "b/x", then "a/x", then
// falls back to the streaming-assets path. The fallback is not checked for existence; FindProvider
// finds that out later.
std::string AssetManager::GetFullPath(const std::string& name) {
    if (auto it = m_searchPathCache.find(name); it != m_searchPathCache.end()) return it->second;
    if (name.rfind(AssetsPrefix, 0) == 0 || FileUtil::IsFullPath(name)) return name;
    for (auto root = m_searchPathList.rbegin(); root != m_searchPathList.rend(); ++root) {
        std::string candidate = *root + name;
        if (FileUtil::IsFileExists(candidate) || FindProvider(candidate)) {
            // Only hits are cached, so a name that fell back is searched again next time and can
            // be found once its file appears.
            m_searchPathCache.emplace(name, candidate);
            return candidate;
        }
    }
    return AssetPath::StreamingAssetsPath() + name;
}

// Only sets a flag for the next Update, so several requests within one frame cost a single sweep.
void AssetManager::ForceUnloadUnusedAssets() { m_forceUnloadUnuseResource = true; }

// Starts the unload delay, or restarts it. The flag keeps one list entry per handle: one that
// drops to 0 at time 10, is retained and drops again at 12 has a single entry, timed from 12.
void AssetManager::AddUnloadAsset(AssetObject* assetObject) {
    assetObject->SetUnloadBeinTime(engine::Time::GetTime());
    if (!assetObject->m_inDelayList) {
        assetObject->m_inDelayList = true;
        m_delayUnloadList.emplace_back(assetObject);
    }
}

// A negative time marks the handle as in use again. Its list entry stays until Update drops it,
// which avoids a search here.
void AssetManager::RemoveUnloadAsset(AssetObject* assetObject) { assetObject->SetUnloadBeinTime(-1.0f); }

// Takes the handle out of both tables before releasing it, so no lookup can return it halfway
// through.
void AssetManager::UnloadAssetImp(AssetObject* assetObject) {
    auto it = m_loadedMap.find(assetObject->GetKey());
    if (it == m_loadedMap.end() || it->second.get() != assetObject) return;  // not one of ours any more
    std::unique_ptr<AssetObject> owned = std::move(it->second);
    m_loadedMap.erase(it);
    if (auto obj = m_obj2AssetObjectMap.find(assetObject->GetAssetInstanceId());
        obj != m_obj2AssetObjectMap.end() && obj->second == assetObject)
        m_obj2AssetObjectMap.erase(obj);
    ++m_unloadCount;
    // Provider, path and asset are read now because the handle is given up by Release; the
    // provider is told last, when no handle refers to the asset any more.
    const std::shared_ptr<AssetProviderBase> provider = assetObject->GetProvider();
    const std::string fullPath = assetObject->GetFullPath();
    engine::Object* asset = assetObject->GetAsset();
    AssetObject::Release(std::move(owned));
    if (provider) provider->UnloadAsset(fullPath, asset);
}

// The order matters: new handles reach their callbacks in steps 2 and 3, before step 4 takes the
// temporary reference away, so a callback can retain its handle before the count drops.
void AssetManager::Update() {
    // 1. The engine's sweep is costly: only after many unloads or on request.
    if (m_forceUnloadUnuseResource || m_unloadCount > CheckUnloadUnuseCount) {
        m_forceUnloadUnuseResource = false;
        m_unloadCount = 0;
        engine::Resources::UnloadUnusedAssets();
    }

    // 2. Providers deliver their results; a copy, since a callback may add or remove providers,
    // made in a buffer kept from the last frame (taken out while in use).
    if (!m_providerList.empty()) {
        std::vector<std::shared_ptr<AssetProviderBase>> providers;
        // A callback that calls Clear runs Update again inside this one; the inner call finds an
        // empty buffer and builds its own list, leaving this loop's list alone.
        providers.swap(m_updating);
        providers.assign(m_providerList.begin(), m_providerList.end());
        for (auto& provider : providers) provider->Update();
        // Drops the shared pointers but keeps the capacity, so a removed provider is not held
        // until the next frame.
        providers.clear();
        m_updating.swap(providers);
    }

    // 3. Deliveries from the cache asked for before this step. Those asked for during it wait.
    if (!m_loadedDelayCBList.empty() || !m_loadedCBList.empty()) {
        // Appended rather than swapped in, because the list may still hold deliveries left by a
        // step that a throwing callback cut short; those go first.
        for (CallbackObject& delivery : m_loadedDelayCBList) m_loadedCBList.push_back(std::move(delivery));
        m_loadedDelayCBList.clear();
        size_t delivered = 0;
        try {
            while (delivered < m_loadedCBList.size()) {
                // Moved out and counted before the call, since the callback may change the list,
                // and a delivery that throws must not run twice.
                CallbackObject delivery = std::move(m_loadedCBList[delivered++]);
                AssetObject* handle = delivery.assetObject.Get();
                try {
                    delivery.callback(delivery.key, handle, delivery.param);
                } catch (...) {
                    delivery.assetObject.Release();
                    throw;
                }
                delivery.assetObject.Release();
            }
        } catch (...) {
            // With five deliveries and a throw in the third, delivered is 3 and the last two stay
            // for the next step. Steps 4 and 5 are skipped this time and catch up then.
            m_loadedCBList.erase(m_loadedCBList.begin(), m_loadedCBList.begin() + static_cast<std::ptrdiff_t>(delivered));
            throw;
        }
        m_loadedCBList.clear();
    }

    // 4. The temporary reference of every handle made since the last step.
    if (!m_autoReleaseList.empty()) {
        // Release reaches only the delay list, never this one or a callback.
        for (const AssetObjectRef& ref : m_autoReleaseList) ref.Release();
        m_autoReleaseList.clear();
    }

    // 5. Handles retained again leave the list; those at 0 for longer than the delay unload.
    if (!m_delayUnloadList.empty()) {
        const float now = engine::Time::GetTime();
        // Collected first and unloaded after the loop, so that no provider code runs while the
        // list is half compacted.
        std::vector<AssetObject*> due;
        size_t kept = 0;
        for (size_t i = 0; i < m_delayUnloadList.size(); ++i) {
            AssetObject* handle = m_delayUnloadList[i].Get();
            if (!handle) continue;  // already unloaded (by Clear)
            if (handle->GetUnloadBeinTime() < 0.0f) {
                // Without this reset, AddUnloadAsset would take the handle for listed and it would
                // never be unloaded.
                handle->m_inDelayList = false;
            } else if (handle->GetRefCount() <= 0 && now - handle->GetUnloadBeinTime() > UnloadDelayTime) {
                handle->m_inDelayList = false;
                due.push_back(handle);
            } else {
                // Compacts in place and keeps the order; kept never passes i, so no entry is
                // overwritten before it is read.
                m_delayUnloadList[kept++] = m_delayUnloadList[i];
            }
        }
        m_delayUnloadList.resize(kept);
        for (AssetObject* handle : due) UnloadAssetImp(handle);
    }
}


ENGINE_REGISTER(AssetManager) {
    using M = AssetManager;
    using engine::AssetType;
    // Lambdas stand in where an overload must be picked or an argument hidden: scripts cannot pass
    // an asset type to LoadAssetBundleAsync. AddAssetProvider defaults to true, so a provider
    // added by a script is searched first.
    engine::lua::Class<M>("VIror.AssetManager")
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Static("DestoryInstance", [] { M::DestoryInstance(); })
        .Constant("UnloadDelayTime", M::UnloadDelayTime)
        .Constant("AssetsPrefix", std::string(M::AssetsPrefix))
        .StaticProperty("CheckUnloadUnuseCount", [] { return M::CheckUnloadUnuseCount; },
                        [](int count) { M::CheckUnloadUnuseCount = count; })
        .Method("LoadAsset", &M::LoadAsset, engine::lua::Defaults(AssetType::Any))
        .Method("LoadAssetAsync", &M::LoadAssetAsync, engine::lua::Defaults(std::any(), AssetType::Any))
        .Method("CancelLoadAsync", &M::CancelLoadAsync)
        .Method("CancelLoadAll", &M::CancelLoadAll)
        .Method("LoadAssetBundleAsync", [](M& m, const std::string& name, AssetsLoadCallback cb, std::any param) {
            m.LoadAssetBundleAsync(name, std::move(cb), std::move(param));
        }, engine::lua::Defaults(std::any()))
        .Method("GetAssetObject", [](const M& m, const std::string& key) { return m.GetAssetObject(key); })
        .Method("GetAssetObject", [](const M& m, engine::Object* asset) { return m.GetAssetObject(asset); })
        .Method("CheckAssetObjectFolder", &M::CheckAssetObjectFolder)
        .Method("LoadScene", &M::LoadScene, engine::lua::Defaults(engine::LoadSceneMode::Single))
        .Method("LoadSceneAsync", &M::LoadSceneAsync)
        .Method("UnloadScene", &M::UnloadScene)
        .Method("AddAssetProvider", &M::AddAssetProvider, engine::lua::Defaults(true))
        .Method("RemoveAssetProvider", &M::RemoveAssetProvider)
        // A copy: search paths are added with AddSearchPath, which also clears the search cache.
        .Method("GetSearchPathList", [](M& m) { return m.GetSearchPathList(); })
        .Method("IsAllProviderReady", &M::IsAllProviderReady)
        .Method("AddSearchPath", &M::AddSearchPath)
        .Method("ClearSearchCache", &M::ClearSearchCache)
        .Method("GetFullPath", &M::GetFullPath)
        .Method("ForceUnloadUnusedAssets", &M::ForceUnloadUnusedAssets)
        .Method("Initialize", &M::Initialize)
        .Method("Clear", &M::Clear);
    engine::lua::Class<M::AssetManagerEngine>("VIror.AssetManager.AssetManagerEngine")
        .Base<engine::Behaviour>()
        .Field("assetManager", &M::AssetManagerEngine::assetManager);
}

}  // namespace VIror
