#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Object.h"

namespace VIror {

class AssetManager;
class AssetProviderBase;

// The pooled handle of one loaded asset, with the count of the claims on it. A handle is born with
// count 1 (the temporary reference that the manager drops at its next auto-release step); a holder
// that keeps it calls Retain at once and Release exactly once when it lets go. At count 0 the
// manager unloads it after its delay and the handle goes back to the pool.
//
// Handles are reused. Each return to the pool raises the handle's generation, so a holder that kept
// the generation (AssetObjectRef does) can tell that its handle now stands for another asset. The
// manager owns the handles it hands out; the pool owns the rest and never frees them, so a stale
// pointer still reaches a live handle. Main thread only.
class AssetObject {
public:
    AssetObject() = default;
    AssetObject(const AssetObject&) = delete;
    AssetObject& operator=(const AssetObject&) = delete;

    // Takes a handle from the pool and sets its manager.
    static std::unique_ptr<AssetObject> Create(AssetManager* manager);
    // Puts a handle back into the pool, which resets it and raises its generation.
    static void Release(std::unique_ptr<AssetObject> handle);
    // Handles waiting in the pool.
    static int PoolCount();

    void Retain();
    // Gives one claim back. Answers true when the count is now 0 (or was already); a handle that is
    // in the pool answers true and changes nothing.
    bool Release();
    // As Retain and Release, but nothing happens (Release answers false) when the handle went back
    // to the pool since the holder read generation.
    void Retain(uint32_t generation);
    bool Release(uint32_t generation);

    // The asset as a T, or null when it is of another type or was destroyed.
    template <class T>
    T* assetAs() const {
        return dynamic_cast<T*>(m_asset.Get());
    }

    // Resets the handle in place: count 1, no key, path, provider or asset, no unload pending.
    void Clear();

    // Properties: refCount (read), fullPath, key, provider, asset (read and write).
    int GetRefCount() const { return _refCount; }
    uint32_t GetGeneration() const { return m_generation; }
    bool IsInPool() const { return m_inPool; }

    const std::string& GetFullPath() const { return m_fullPath; }
    void SetFullPath(std::string path) { m_fullPath = std::move(path); }
    const std::string& GetKey() const { return m_key; }
    void SetKey(std::string key) { m_key = std::move(key); }
    const std::shared_ptr<AssetProviderBase>& GetProvider() const { return m_provider; }
    void SetProvider(std::shared_ptr<AssetProviderBase> provider) { m_provider = std::move(provider); }
    // Null once the asset was destroyed.
    engine::Object* GetAsset() const { return m_asset.Get(); }
    void SetAsset(engine::Object* asset);
    // Instance id of the asset set last (0 when none); stays valid after the asset is destroyed.
    int GetAssetInstanceId() const { return m_assetId; }
    // Game time at which the count last reached 0; -1 when no unload is pending.
    float GetUnloadBeinTime() const { return m_unloadBeinTime; }
    void SetUnloadBeinTime(float time) { m_unloadBeinTime = time; }

    AssetManager* GetAssetManager() const { return _assetManager; }

private:
    friend class AssetManager;
    int _refCount = 1;
    AssetManager* _assetManager = nullptr;
    std::string m_fullPath;
    std::string m_key;
    std::shared_ptr<AssetProviderBase> m_provider;
    engine::Ref<engine::Object> m_asset;
    int m_assetId = 0;
    float m_unloadBeinTime = -1.0f;
    uint32_t m_generation = 0;
    bool m_inPool = false;
    bool m_inDelayList = false;  // on the manager's delay-unload list (each handle at most once)
};

}  // namespace VIror
