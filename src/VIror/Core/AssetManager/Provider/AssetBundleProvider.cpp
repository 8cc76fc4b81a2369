/*
 * Serves asset, bundle and scene requests by getting the bundle for a path from the bundle loader
 * and then loading out of it. An asynchronous asset load has three stages: the loader hands over
 * the bundle, OnBundleForAsset starts a request inside it, and that request's completion queues
 * the result for the base class to deliver. Scene loads skip the queue and call back directly.
 * Claims are given back by path, so an unload must name the same path as its load. Update drives
 * both the queue and the loader, so without it asynchronous results are not delivered.
 */
#include "VIror/Core/AssetManager/Provider/AssetBundleProvider.h"

#include "engine/lua/Register.h"

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleRequest.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"

namespace VIror {

AssetBundleProvider::AssetBundleProvider() : _bundleLoader(std::make_shared<AssetBundleLoader>()) {}

AssetBundleProvider::~AssetBundleProvider() = default;

void AssetBundleProvider::Initialize(bool clear) {
    (void)clear;
    // LoadMainifest is pure virtual, so it has to wait until the subclass is constructed; a call
    // from this class's constructor could not reach the override.
    LoadMainifest();
}

bool AssetBundleProvider::FileExists(const std::string& path) { return _bundleLoader->IsABExist(path); }

engine::Object* AssetBundleProvider::LoadAsset(const std::string& path, engine::AssetType type) {
    // The path is used twice: it selects the bundle in the loader and names the asset inside that
    // bundle.
    engine::AssetBundle* bundle = _bundleLoader->LoadSync(path);
    if (!bundle) return nullptr;
    engine::Asset* asset = bundle->LoadAsset(path, type);
    // No asset means no handle, and so nobody to give the bundle claim back later.
    if (!asset) _bundleLoader->Unload(path);
    return asset;
}

void AssetBundleProvider::LoadAssetAsync(const std::string& path, LoadCallback callback, engine::AssetType type) {
    std::weak_ptr<AssetProviderBase> weak = weak_from_this();
    _bundleLoader->LoadAsync(path, [weak, path, type, callback = std::move(callback)](engine::AssetBundle* bundle) {
        // If the provider is gone by the time the bundle arrives, the request ends here and the
        // callback is not called.
        if (auto self = std::static_pointer_cast<AssetBundleProvider>(weak.lock()))
            self->OnBundleForAsset(path, type, callback, bundle);
    });
}

void AssetBundleProvider::OnBundleForAsset(const std::string& path, engine::AssetType type,
                                           const LoadCallback& callback, engine::AssetBundle* bundle) {
    if (!bundle) {
        engine::Debug::LogError("LoadBundleAsset error! assetName:" + path + " bundle:" + _bundleLoader->GetBundleName(path));
        // Nothing is unloaded on this branch: as in LoadAsset, a load that got no bundle has no
        // claim to give back.
        PushLoadedQueue(path, nullptr, callback);
        return;
    }
    // The record enters the list before the completion is attached, so the request has an owner
    // and slot is valid whenever the completion runs.
    PendingAsset& pending = m_pendingAssets.emplace_back();
    pending.request = bundle->LoadAssetAsync(path, type);
    std::weak_ptr<AssetProviderBase> weak = weak_from_this();
    PendingAsset* slot = &pending;  // list nodes stay put until Update drops them
    pending.request->OnCompleted([weak, slot, path, callback](engine::AsyncOperation&) {
        auto self = std::static_pointer_cast<AssetBundleProvider>(weak.lock());
        // The provider must be tested first: slot points into its list and dangles once the
        // provider is destroyed.
        if (!self || slot->delivered) return;
        // Only marked here. Erasing the record now could destroy the request while its own
        // completion is still running.
        slot->delivered = true;
        engine::Asset* asset = slot->request->GetAsset();
        if (!asset) self->_bundleLoader->Unload(path);  // no handle will give the claim back
        self->PushLoadedQueue(path, asset, callback);
    });
}

void AssetBundleProvider::LoadAssetBundleAsync(const std::string& path, LoadCallback callback, engine::AssetType type) {
    (void)type;
    std::weak_ptr<AssetProviderBase> weak = weak_from_this();
    _bundleLoader->LoadAssetBundleAsync(path, [weak, path, callback = std::move(callback)](engine::AssetBundle*) {
        // The bundle argument is ignored and the callback gets null either way, so it signals that
        // the preload ended, not that it succeeded.
        if (auto self = std::static_pointer_cast<AssetBundleProvider>(weak.lock()))
            self->PushLoadedQueue(path, nullptr, callback);
    });
}

void AssetBundleProvider::UnloadAsset(const std::string& path, engine::Object* asset) {
    (void)asset;
    _bundleLoader->Unload(path);
}

void AssetBundleProvider::LoadScene(const std::string& path, engine::LoadSceneMode mode) {
    // Without a bundle the engine is not asked at all, unlike in LoadSceneAsync, which still
    // passes the name on.
    if (!_bundleLoader->LoadSync(path)) return;
    // No scene means no UnLoadScene later to give the claim back.
    if (!engine::SceneManager::LoadScene(path, mode)) _bundleLoader->Unload(path);
}

void AssetBundleProvider::LoadSceneAsync(const std::string& _assetName, engine::LoadSceneMode mode,
                                         AssetsSceneLoadCallback _callFun) {
    std::weak_ptr<AssetProviderBase> weak = weak_from_this();
    _bundleLoader->LoadAsync(_assetName, [weak, _assetName, mode, callback = std::move(_callFun)](engine::AssetBundle* bundle) {
        auto self = std::static_pointer_cast<AssetBundleProvider>(weak.lock());
        if (!self) return;
        if (!bundle)
            engine::Debug::LogError("LoadBundleAsset error! assetName:" + _assetName +
                                    " bundle:" + self->_bundleLoader->GetBundleName(_assetName));
        // Handed to the engine in any case: it reports a scene it cannot find itself.
        std::shared_ptr<engine::AsyncOperation> operation = engine::SceneManager::LoadSceneAsync(_assetName, mode);
        // A claim is held only if the bundle arrived, and no scene will come to release it when
        // there is no operation.
        if (bundle && !operation) self->_bundleLoader->Unload(_assetName);
        if (callback) callback(_assetName, std::move(operation));
    });
}

std::shared_ptr<engine::AsyncOperation> AssetBundleProvider::UnLoadScene(engine::Scene* scene) {
    if (!scene) return nullptr;
    // The path is copied before the unload starts, so releasing the claim does not depend on the
    // scene object afterwards.
    const std::string path = scene->GetPath();
    std::shared_ptr<engine::AsyncOperation> operation = engine::SceneManager::UnloadSceneAsync(scene);
    _bundleLoader->Unload(path);
    return operation;
}

void AssetBundleProvider::Update() {
    AssetProviderBase::Update();
    // Results queued during this step missed the delivery above and reach their callbacks in the
    // next Update.
    _bundleLoader->Update();
    m_pendingAssets.remove_if([](const PendingAsset& pending) { return pending.delivered; });
}

ENGINE_REGISTER(AssetBundleProvider) {
    using P = AssetBundleProvider;
    engine::lua::Class<P>("VIror.AssetBundleProvider").Base<AssetProviderBase>()
        .Property("bundleLoader", &P::GetBundleLoader)
        .Method("LoadMainifest", &P::LoadMainifest);
}

}  // namespace VIror
