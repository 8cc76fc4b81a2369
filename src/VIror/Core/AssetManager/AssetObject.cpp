#include "VIror/Core/AssetManager/AssetObject.h"

#include "VIror/Base/Pool/ObjectPool.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "engine/lua/Register.h"

namespace VIror {

namespace {
// Never destroyed: a holder may still read a stale handle while the program exits.
ObjectPool<AssetObject>& HandlePool() {
    static auto* pool = new ObjectPool<AssetObject>(nullptr, [](AssetObject& handle) { handle.Clear(); });
    return *pool;
}
}  // namespace

std::unique_ptr<AssetObject> AssetObject::Create(AssetManager* manager) {
    std::unique_ptr<AssetObject> handle = HandlePool().Get();
    handle->m_inPool = false;
    handle->_assetManager = manager;
    return handle;
}

void AssetObject::Release(std::unique_ptr<AssetObject> handle) {
    if (!handle || handle->m_inPool) return;
    handle->m_inPool = true;
    ++handle->m_generation;
    HandlePool().Release(std::move(handle));  // its release hook resets it
}

int AssetObject::PoolCount() { return HandlePool().Count(); }

void AssetObject::Clear() {
    _refCount = 1;
    _assetManager = nullptr;
    m_fullPath.clear();
    m_key.clear();
    m_provider.reset();
    m_asset.Reset();
    m_assetId = 0;
    m_unloadBeinTime = -1.0f;
    m_inDelayList = false;
}

void AssetObject::SetAsset(engine::Object* asset) {
    m_asset = engine::Ref<engine::Object>(asset);
    m_assetId = asset ? asset->GetInstanceID() : 0;
}

void AssetObject::Retain() {
    if (m_inPool) return;
    if (_refCount == 0) m_unloadBeinTime = -1.0f;  // the pending unload is called off
    ++_refCount;
}

bool AssetObject::Release() {
    if (m_inPool || _refCount <= 0) return true;
    if (--_refCount > 0) return false;
    if (_assetManager) _assetManager->AddUnloadAsset(this);
    return true;
}

void AssetObject::Retain(uint32_t generation) {
    if (generation == m_generation) Retain();
}

bool AssetObject::Release(uint32_t generation) {
    if (generation != m_generation) return false;
    return Release();
}


ENGINE_REGISTER(AssetObject) {
    // Handles belong to the cache: scripts borrow them, and keep them past the callback only with Retain.
    engine::lua::Class<AssetObject>("VIror.AssetObject")
        .Property("refCount", &AssetObject::GetRefCount)
        .Property("key", &AssetObject::GetKey)
        .Property("fullPath", &AssetObject::GetFullPath)
        .Property("asset", &AssetObject::GetAsset)
        .Method("Retain", [](AssetObject& o) { o.Retain(); })
        .Method("Release", [](AssetObject& o) { return o.Release(); });
}

}  // namespace VIror
