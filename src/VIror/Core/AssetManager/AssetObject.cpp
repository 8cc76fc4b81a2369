#include "VIror/Core/AssetManager/AssetObject.h"

#include "VIror/Base/Pool/ObjectPool.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"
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


namespace {
// (self, class table) -> the asset when it is of that class (or derives from it), else nil.
int AssetAsImpl(lua_State* L) {
    const auto* handle = static_cast<const AssetObject*>(
        engine::lua::CheckObject(L, 1, engine::lua::ClassOf<AssetObject>(), false));
    const engine::lua::ClassInfo* want = engine::lua::ClassOfTable(L, 2);
    if (!want) throw engine::lua::ArgError(2, engine::lua::ExpectedMessage(L, 2, "class table"));
    engine::Object* asset = handle->GetAsset();
    const engine::lua::ClassInfo* have = asset ? engine::lua::Registry::Get().Find(typeid(*asset)) : nullptr;
    if (!have || !have->IsA(want)) {
        lua_pushnil(L);
        return 1;
    }
    engine::lua::Converter<engine::Object*>::Push(L, asset);
    return 1;
}
}  // namespace

ENGINE_REGISTER(AssetObject) {
    using engine::lua::GenerationAt;
    // Handles belong to the cache: scripts borrow them, and keep them past the callback only with
    // Retain. The pool reuses handles, so each userdata remembers the generation it was handed out
    // with: Retain and Release on a handle that went back to the pool since do nothing.
    engine::lua::Class<AssetObject>("VIror.AssetObject")
        .Generation<&AssetObject::GetGeneration>()
        .Property("refCount", &AssetObject::GetRefCount)
        .Property("key", &AssetObject::GetKey, &AssetObject::SetKey)
        .Property("fullPath", &AssetObject::GetFullPath, &AssetObject::SetFullPath)
        .Property("provider", &AssetObject::GetProvider, &AssetObject::SetProvider)
        .Property("asset", &AssetObject::GetAsset, &AssetObject::SetAsset)
        .Method("Retain", [](AssetObject& o, lua_State* L) { o.Retain(GenerationAt(L, 1)); })
        .Method("Release", [](AssetObject& o, lua_State* L) { return o.Release(GenerationAt(L, 1)); })
        .Method("Clear", [](AssetObject& o, lua_State* L) {
            if (o.GetGeneration() == GenerationAt(L, 1)) o.Clear();
        })
        .Raw("assetAs", &AssetAsImpl)
        // A handle a script makes is its own: Create gives one, Release(handle) resets it (the
        // pool cannot take back what Lua still holds).
        .Static("Create", [](AssetManager* manager) { return std::shared_ptr<AssetObject>(AssetObject::Create(manager).release()); })
        .Static("Release", [](AssetObject* handle, lua_State* L) {
            if (handle && handle->GetGeneration() == GenerationAt(L, 1)) handle->Clear();
        });
}

}  // namespace VIror
