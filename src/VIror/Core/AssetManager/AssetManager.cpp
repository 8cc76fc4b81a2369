#include "VIror/Core/AssetManager/AssetManager.h"

#include <algorithm>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetPath.h"
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"
#include "VIror/Base/FileUtil.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/lua/Register.h"

namespace VIror {

int AssetManager::CheckUnloadUnuseCount = 100;

namespace {
std::string Normalise(const std::string& name) {
    std::string key = name;
    std::replace(key.begin(), key.end(), '\\', '/');
    return key;
}
}  // namespace

void AssetManager::AssetManagerEngine::Update() {
    if (assetManager) assetManager->Update();
}

AssetManager::AssetManager() = default;

AssetManager::~AssetManager() {
    if (engine::GameObject* go = m_engineObject.Get()) {
        if (auto* component = go->GetComponent<AssetManagerEngine>()) component->assetManager = nullptr;
    }
    for (auto& [key, handle] : _loadedMap) AssetObject::Release(std::move(handle));
}

void AssetManager::OnInit() {
    engine::GameObject* go = engine::GameObject::Create("ResManager");
    go->SetActive(true);
    engine::GameObject::DontDestroyOnLoad(go);
    go->AddComponent<AssetManagerEngine>()->assetManager = this;
    m_engineObject = go;
    _loadedFolderMap[Normalise("launch\\ui\\Launch")] = true;  // the launch UI counts as loaded
}

void AssetManager::OnDestroy() {
    if (engine::GameObject* go = m_engineObject.Get()) {
        if (auto* component = go->GetComponent<AssetManagerEngine>()) component->assetManager = nullptr;
        engine::Object::Destroy(go);
    }
}

std::string AssetManager::FolderOf(const std::string& key) {
    const size_t slash = key.find_last_of("/\\");
    if (slash == std::string::npos) return {};
    return Normalise(key.substr(0, slash));
}

void AssetManager::MarkFolderLoaded(const std::string& key) { _loadedFolderMap.try_emplace(FolderOf(key), true); }

bool AssetManager::CheckAssetObjectFolder(const std::string& key) const {
    auto it = _loadedFolderMap.find(FolderOf(key));
    return it != _loadedFolderMap.end() && it->second;
}

std::shared_ptr<AssetProviderBase> AssetManager::FindProvider(const std::string& path) const {
    for (auto it = _providerList.rbegin(); it != _providerList.rend(); ++it)
        if ((*it)->FileExists(path)) return *it;
    return nullptr;
}

AssetObject* AssetManager::MakeHandle(const std::string& key, const std::string& fullPath,
                                      const std::shared_ptr<AssetProviderBase>& provider, engine::Object* asset) {
    std::unique_ptr<AssetObject> owned = AssetObject::Create(this);
    AssetObject* handle = owned.get();
    handle->SetFullPath(fullPath);
    handle->SetKey(key);
    handle->SetProvider(provider);
    handle->SetAsset(asset);
    _loadedMap[key] = std::move(owned);
    _obj2AssetObjectMap[handle->GetAssetInstanceId()] = handle;
    _autoReleaseList.emplace_back(handle);
    MarkFolderLoaded(key);
    return handle;
}

AssetObject* AssetManager::LoadAsset(const std::string& _assetName, engine::AssetType type) {
    if (_assetName.empty()) return nullptr;
    const std::string key = Normalise(_assetName);
    if (auto it = _loadedMap.find(key); it != _loadedMap.end()) return it->second.get();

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
    AnswerWaiters(key, handle);
    return handle;
}

void AssetManager::LoadAssetAsync(const std::string& _assetName, AssetsLoadCallback _callFun, std::any param,
                                  engine::AssetType type) {
    if (!_callFun || _assetName.empty()) return;
    const std::string key = Normalise(_assetName);
    if (auto it = _loadedMap.find(key); it != _loadedMap.end()) {
        AssetObject* handle = it->second.get();
        handle->Retain();  // the delivery's own reference, given back right after its callback
        _loadedDelayCBList.push_back(CallbackObject{key, std::move(_callFun), AssetObjectRef(handle), std::move(param)});
        return;
    }
    std::vector<CallbackObject>& waiters = _loadingCBMap[key];
    for (const CallbackObject& waiter : waiters)
        if (waiter.callback == _callFun) return;  // the first request's param stays
    waiters.push_back(CallbackObject{key, std::move(_callFun), {}, std::move(param)});
    if (waiters.size() != 1) return;  // joins the load in flight

    const std::string fullPath = GetFullPath(key);
    std::shared_ptr<AssetProviderBase> provider = FindProvider(fullPath);
    if (!provider) {
        XDebug::LogError("LoadAssetAsync path:{0}", key);
        AnswerWaiters(key, nullptr);
        return;
    }
    std::weak_ptr<AssetProviderBase> weakProvider = provider;
    provider->LoadAssetAsync(
        fullPath,
        [this, key, weakProvider](const std::string& path, engine::Object* obj) {
            OnAsyncLoaded(key, path, weakProvider.lock(), obj);
        },
        type);
}

void AssetManager::OnAsyncLoaded(const std::string& key, const std::string& path,
                                 const std::shared_ptr<AssetProviderBase>& provider, engine::Object* obj) {
    AssetObject* handle = nullptr;
    if (auto it = _loadedMap.find(key); it != _loadedMap.end()) {
        handle = it->second.get();
        // A second load of a key that is cached by now: its result makes no handle, so what the
        // provider claimed for it is given back here or its bundle could never unload.
        if (obj && provider) provider->UnloadAsset(path, nullptr);
    } else if (obj) {
        handle = MakeHandle(key, path, provider, obj);
    } else {
        XDebug::LogError("LoadAssetAsync asset==null path:{0}", path);
    }
    AnswerWaiters(key, handle);
}

void AssetManager::AnswerWaiters(const std::string& key, AssetObject* handle) {
    auto it = _loadingCBMap.find(key);
    if (it == _loadingCBMap.end()) return;
    std::vector<CallbackObject> waiters = std::move(it->second);
    _loadingCBMap.erase(it);
    size_t answered = 0;
    try {
        while (answered < waiters.size()) {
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
            _loadedDelayCBList.push_back(std::move(waiter));
        }
        throw;
    }
}

void AssetManager::CancelLoadAsync(const std::string& _assetName, const AssetsLoadCallback& _callFun) {
    if (!_callFun) return;
    if (auto it = _loadingCBMap.find(_assetName); it != _loadingCBMap.end()) {
        auto& waiters = it->second;
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [&](const CallbackObject& w) { return w.callback == _callFun; }),
                      waiters.end());
    }
    auto& deliveries = _loadedDelayCBList;
    auto keep = std::stable_partition(deliveries.begin(), deliveries.end(), [&](const CallbackObject& d) {
        return !(d.key == _assetName && d.callback == _callFun);
    });
    for (auto d = keep; d != deliveries.end(); ++d) d->assetObject.Release();
    deliveries.erase(keep, deliveries.end());
}

void AssetManager::CancelLoadAll(const AssetsLoadCallback& _callFun) {
    if (!_callFun) return;
    for (auto& [key, waiters] : _loadingCBMap)
        waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                     [&](const CallbackObject& w) { return w.callback == _callFun; }),
                      waiters.end());
    auto& deliveries = _loadedDelayCBList;
    auto keep = std::stable_partition(deliveries.begin(), deliveries.end(),
                                      [&](const CallbackObject& d) { return !(d.callback == _callFun); });
    for (auto d = keep; d != deliveries.end(); ++d) d->assetObject.Release();
    deliveries.erase(keep, deliveries.end());
}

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

bool AssetManager::LoadScene(const std::string& _assetName, engine::LoadSceneMode mode) {
    const std::string fullPath = GetFullPath(_assetName);
    std::shared_ptr<AssetProviderBase> provider = FindProvider(fullPath);
    if (!provider) return false;
    provider->LoadScene(fullPath, mode);
    return true;
}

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

std::shared_ptr<engine::AsyncOperation> AssetManager::UnloadScene(engine::Scene* scene) {
    if (!scene) return nullptr;
    std::shared_ptr<AssetProviderBase> provider = FindProvider(GetFullPath(scene->GetPath()));
    return provider ? provider->UnLoadScene(scene) : nullptr;
}

AssetObject* AssetManager::GetAssetObject(const std::string& key) const {
    auto it = _loadedMap.find(key);
    return it == _loadedMap.end() ? nullptr : it->second.get();
}

AssetObject* AssetManager::GetAssetObject(const engine::Object* obj) const {
    if (!obj) return nullptr;
    auto it = _obj2AssetObjectMap.find(obj->GetInstanceID());
    return it == _obj2AssetObjectMap.end() ? nullptr : it->second;
}

void AssetManager::AddAssetProvider(std::shared_ptr<AssetProviderBase> provider, bool last) {
    if (!provider || std::find(_providerList.begin(), _providerList.end(), provider) != _providerList.end()) return;
    if (last)
        _providerList.push_back(std::move(provider));
    else
        _providerList.insert(_providerList.begin(), std::move(provider));
}

void AssetManager::RemoveAssetProvider(const std::shared_ptr<AssetProviderBase>& provider) {
    _providerList.erase(std::remove(_providerList.begin(), _providerList.end(), provider), _providerList.end());
}

bool AssetManager::IsAllProviderReady() {
    for (auto& provider : _providerList)
        if (!provider->IsReady()) return false;
    return true;
}

void AssetManager::Initialize(bool clear) {
    if (clear) Clear();
    // A copy: a provider's Initialize may add or remove providers.
    const auto providers = _providerList;
    for (auto& provider : providers) provider->Initialize(clear);
}

void AssetManager::Clear() {
    for (const AssetObjectRef& ref : std::vector<AssetObjectRef>(_delayUnloadList))
        if (AssetObject* handle = ref.Get(); handle && handle->GetRefCount() == 0) UnloadAssetImp(handle);
    _loadingCBMap.clear();
    _loadedCBList.clear();
    for (CallbackObject& delivery : _loadedDelayCBList) delivery.assetObject.Release();
    _loadedDelayCBList.clear();
    Update();
    _searchPathCache.clear();
}

void AssetManager::AddSearchPath(const std::string& path) {
    _searchPathList.erase(std::remove(_searchPathList.begin(), _searchPathList.end(), path), _searchPathList.end());
    _searchPathList.push_back(path);
}

void AssetManager::ClearSearchCache() { _searchPathCache.clear(); }

std::string AssetManager::GetFullPath(const std::string& name) {
    if (auto it = _searchPathCache.find(name); it != _searchPathCache.end()) return it->second;
    if (name.rfind(AssetsPrefix, 0) == 0 || FileUtil::IsFullPath(name)) return name;
    for (auto root = _searchPathList.rbegin(); root != _searchPathList.rend(); ++root) {
        std::string candidate = *root + name;
        if (FileUtil::IsFileExists(candidate) || FindProvider(candidate)) {
            _searchPathCache.emplace(name, candidate);
            return candidate;
        }
    }
    return AssetPath::StreamingAssetsPath() + name;
}

void AssetManager::ForceUnloadUnusedAssets() { _forceUnloadUnuseResource = true; }

void AssetManager::AddUnloadAsset(AssetObject* assetObject) {
    assetObject->SetUnloadBeinTime(engine::Time::GetTime());
    if (!assetObject->m_inDelayList) {
        assetObject->m_inDelayList = true;
        _delayUnloadList.emplace_back(assetObject);
    }
}

void AssetManager::RemoveUnloadAsset(AssetObject* assetObject) { assetObject->SetUnloadBeinTime(-1.0f); }

void AssetManager::UnloadAssetImp(AssetObject* assetObject) {
    auto it = _loadedMap.find(assetObject->GetKey());
    if (it == _loadedMap.end() || it->second.get() != assetObject) return;  // not one of ours any more
    std::unique_ptr<AssetObject> owned = std::move(it->second);
    _loadedMap.erase(it);
    if (auto obj = _obj2AssetObjectMap.find(assetObject->GetAssetInstanceId());
        obj != _obj2AssetObjectMap.end() && obj->second == assetObject)
        _obj2AssetObjectMap.erase(obj);
    ++_unloadCount;
    const std::shared_ptr<AssetProviderBase> provider = assetObject->GetProvider();
    const std::string fullPath = assetObject->GetFullPath();
    engine::Object* asset = assetObject->GetAsset();
    AssetObject::Release(std::move(owned));
    if (provider) provider->UnloadAsset(fullPath, asset);
}

void AssetManager::Update() {
    // 1. The engine's sweep is costly: only after many unloads or on request.
    if (_forceUnloadUnuseResource || _unloadCount > CheckUnloadUnuseCount) {
        _forceUnloadUnuseResource = false;
        _unloadCount = 0;
        engine::Resources::UnloadUnusedAssets();
    }

    // 2. Providers deliver their results; a copy, since a callback may add or remove providers.
    if (!_providerList.empty()) {
        const auto providers = _providerList;
        for (auto& provider : providers) provider->Update();
    }

    // 3. Deliveries from the cache asked for before this step. Those asked for during it wait.
    if (!_loadedDelayCBList.empty() || !_loadedCBList.empty()) {
        for (CallbackObject& delivery : _loadedDelayCBList) _loadedCBList.push_back(std::move(delivery));
        _loadedDelayCBList.clear();
        size_t delivered = 0;
        try {
            while (delivered < _loadedCBList.size()) {
                CallbackObject delivery = std::move(_loadedCBList[delivered++]);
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
            _loadedCBList.erase(_loadedCBList.begin(), _loadedCBList.begin() + static_cast<std::ptrdiff_t>(delivered));
            throw;
        }
        _loadedCBList.clear();
    }

    // 4. The temporary reference of every handle made since the last step.
    if (!_autoReleaseList.empty()) {
        // Release reaches only the delay list, never this one or a callback.
        for (const AssetObjectRef& ref : _autoReleaseList) ref.Release();
        _autoReleaseList.clear();
    }

    // 5. Handles retained again leave the list; those at 0 for longer than the delay unload.
    if (!_delayUnloadList.empty()) {
        const float now = engine::Time::GetTime();
        std::vector<AssetObject*> due;
        size_t kept = 0;
        for (size_t i = 0; i < _delayUnloadList.size(); ++i) {
            AssetObject* handle = _delayUnloadList[i].Get();
            if (!handle) continue;  // already unloaded (by Clear)
            if (handle->GetUnloadBeinTime() < 0.0f) {
                handle->m_inDelayList = false;
            } else if (handle->GetRefCount() <= 0 && now - handle->GetUnloadBeinTime() > UnloadDelayTime) {
                handle->m_inDelayList = false;
                due.push_back(handle);
            } else {
                _delayUnloadList[kept++] = _delayUnloadList[i];
            }
        }
        _delayUnloadList.resize(kept);
        for (AssetObject* handle : due) UnloadAssetImp(handle);
    }
}


ENGINE_REGISTER(AssetManager) {
    using M = AssetManager;
    using engine::AssetType;
    engine::lua::Class<M>("VIror.AssetManager")
        .StaticProperty("Instance", [] { return M::Instance(); })
        .Static("DestoryInstance", [] { M::DestoryInstance(); })
        .Constant("UnloadDelayTime", M::UnloadDelayTime)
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
        .Method("IsAllProviderReady", &M::IsAllProviderReady)
        .Method("AddSearchPath", &M::AddSearchPath)
        .Method("ClearSearchCache", &M::ClearSearchCache)
        .Method("GetFullPath", &M::GetFullPath)
        .Method("ForceUnloadUnusedAssets", &M::ForceUnloadUnusedAssets)
        .Method("Initialize", &M::Initialize)
        .Method("Clear", &M::Clear);
    engine::lua::Class<M::AssetManagerEngine>("VIror.AssetManager.AssetManagerEngine").Base<engine::Behaviour>();
}

}  // namespace VIror
