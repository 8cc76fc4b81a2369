/*
 * Supplies the default behaviour of a provider and the queue that delays asynchronous results. The
 * asset methods do nothing, while the scene methods go straight to the engine's scene manager.
 * Subclasses put finished loads in with PushLoadedQueue, and Update later calls their callbacks in
 * the order they were queued. A subclass that overrides Update must still call this one, or queued
 * results stay undelivered.
 */
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"

#include "engine/assets/AsyncOperation.h"
#include "engine/core/Scene.h"
#include "engine/lua/Register.h"

namespace VIror {

void AssetProviderBase::AsyncObject::Clear() {
    path.clear();
    // Clearing the callback also releases whatever it captured.
    callback = nullptr;
    result.Reset();
}

void AssetProviderBase::Initialize(bool clear) { (void)clear; }

bool AssetProviderBase::FileExists(const std::string& path) {
    (void)path;
    return false;
}

bool AssetProviderBase::IsReady() { return true; }

engine::Object* AssetProviderBase::LoadAsset(const std::string& path, engine::AssetType type) {
    (void)path;
    (void)type;
    return nullptr;
}

// Drops the callback without calling it, so a subclass that serves assets has to override this or
// its callers wait forever.
void AssetProviderBase::LoadAssetAsync(const std::string& path, LoadCallback callback, engine::AssetType type) {
    (void)path;
    (void)callback;
    (void)type;
}

void AssetProviderBase::LoadAssetBundleAsync(const std::string& path, LoadCallback callback, engine::AssetType type) {
    (void)path;
    (void)callback;
    (void)type;
}

void AssetProviderBase::UnloadAsset(const std::string& path, engine::Object* asset) {
    (void)path;
    (void)asset;
}

void AssetProviderBase::LoadScene(const std::string& path, engine::LoadSceneMode mode) {
    engine::SceneManager::LoadScene(path, mode);
}

void AssetProviderBase::LoadSceneAsync(const std::string& _assetName, engine::LoadSceneMode mode,
                                       AssetsSceneLoadCallback _callFun) {
    std::shared_ptr<engine::AsyncOperation> operation = engine::SceneManager::LoadSceneAsync(_assetName, mode);
    // This bypasses the result queue. The operation is passed on even when it is null, so the
    // callback has to check it.
    if (_callFun) _callFun(_assetName, std::move(operation));
}

std::shared_ptr<engine::AsyncOperation> AssetProviderBase::UnLoadScene(engine::Scene* scene) {
    return engine::SceneManager::UnloadSceneAsync(scene);
}

void AssetProviderBase::PushLoadedQueue(const std::string& path, engine::Object* result, LoadCallback callback) {
    // New records go only into _loadedListTemp, never into the list Update is walking, so a
    // callback may safely start loads that queue results.
    AsyncObject& record = _loadedListTemp.emplace_back();
    record.path = path;
    record.callback = std::move(callback);
    record.result = engine::Ref<engine::Object>(result);
}

void AssetProviderBase::Update() {
    if (_loadedList.empty() && _loadedListTemp.empty()) return;
    // Records left over from a step that a throwing callback ended come first, then the new ones.
    // Results queued during this delivery land in _loadedListTemp and wait for the next step.
    if (_loadedList.empty()) {
        // Swapping exchanges the buffers without moving records and leaves an empty list ready for
        // results queued by the callbacks.
        _loadedList.swap(_loadedListTemp);
    } else {
        for (AsyncObject& record : _loadedListTemp) _loadedList.push_back(std::move(record));
        _loadedListTemp.clear();
    }
    size_t delivered = 0;
    try {
        while (delivered < _loadedList.size()) {
            // Taken out before the call: a callback that throws is not called again.
            AsyncObject record = std::move(_loadedList[delivered]);
            ++delivered;
            if (record.callback) record.callback(record.path, record.result.Get());
        }
    } catch (...) {
        // Removes the records already taken out, including the one that threw. If the third of
        // five throws, delivered is 3, so the last two stay and are delivered first in the next
        // Update.
        _loadedList.erase(_loadedList.begin(), _loadedList.begin() + static_cast<std::ptrdiff_t>(delivered));
        throw;
    }
    _loadedList.clear();
}

ENGINE_REGISTER(AssetProviderBase) {
    using P = AssetProviderBase;
    engine::lua::Class<P>("VIror.AssetProviderBase")
        .Constructor<>()
        .Method("Initialize", &P::Initialize)
        .Method("FileExists", &P::FileExists)
        .Method("IsReady", &P::IsReady)
        .Method("LoadAsset", &P::LoadAsset)
        .Method("LoadAssetAsync", &P::LoadAssetAsync)
        .Method("LoadAssetBundleAsync", &P::LoadAssetBundleAsync)
        .Method("UnloadAsset", &P::UnloadAsset)
        .Method("LoadScene", &P::LoadScene)
        .Method("LoadSceneAsync", &P::LoadSceneAsync)
        .Method("UnLoadScene", &P::UnLoadScene)
        .Method("Update", &P::Update);
}

}  // namespace VIror
