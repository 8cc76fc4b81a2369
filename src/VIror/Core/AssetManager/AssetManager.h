#pragma once
#include <any>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "VIror/Base/Singleton.h"
#include "VIror/Core/AssetManager/AssetObject.h"
#include "VIror/Core/AssetManager/AssetObjectRef.h"
#include "VIror/Core/AssetManager/AssetsLoadCallback.h"
#include "engine/assets/Asset.h"
#include "engine/core/Behaviour.h"
#include "engine/scene/SceneManager.h"

namespace VIror {

class AssetProviderBase;

// The one place where the system gets engine assets. A cache of loaded assets keyed by asset key
// (the asset path with '/' separators), handing out pooled, counted AssetObject handles, delivering
// asynchronous results at fixed points of its per-frame step, and unloading an asset 5 seconds of
// game time after its last claim was given back. It loads nothing itself: it asks its providers.
// It also resolves bare file names across a list of search roots (GetFullPath).
//
// The reference rule every holder follows: a handle is born with one temporary reference that the
// next auto-release step drops (the step in which an asynchronous result's callbacks ran, or the
// next step after a synchronous LoadAsset). A holder that keeps a handle calls Retain at once and
// Release once when it lets go; a holder that only reads the asset on the spot does neither.
// Main thread only.
class AssetManager : public Singleton<AssetManager> {
public:
    static constexpr float UnloadDelayTime = 5.0f;
    static constexpr const char* AssetsPrefix = "Assets/";
    // Unloads after which the per-frame step asks the engine to sweep unreferenced assets.
    static int CheckUnloadUnuseCount;

    // Runs the manager's per-frame step each frame; lives on the persistent object "ResManager".
    class AssetManagerEngine : public engine::Behaviour {
    public:
        const char* GetTypeName() const override { return "AssetManagerEngine"; }
        void Update() override;
        AssetManager* assetManager = nullptr;
    };

    // A waiter of an asynchronous load or a delivery from the cache.
    struct CallbackObject {
        std::string key;
        AssetsLoadCallback callback;
        AssetObjectRef assetObject;  // deliveries from the cache (holding their extra reference)
        std::any param;
    };

    AssetManager();
    ~AssetManager() override;

    // Synchronous load; null on failure. A cached key answers its handle whatever type is asked
    // for, without touching its count.
    AssetObject* LoadAsset(const std::string& _assetName, engine::AssetType type = engine::AssetType::Any);
    // Asynchronous load. The callback never runs inside this call for a cached key (it runs in the
    // next step); it runs inside this call only when no provider serves the name (with null).
    void LoadAssetAsync(const std::string& _assetName, AssetsLoadCallback _callFun, std::any param = {},
                        engine::AssetType type = engine::AssetType::Any);
    void CancelLoadAsync(const std::string& _assetName, const AssetsLoadCallback& _callFun);
    void CancelLoadAll(const AssetsLoadCallback& _callFun);
    // Preloads a bundle by bundle name; the callback gets the name, a null handle and param once the
    // bundle and its dependencies are in, also when it failed. The bundle keeps the claim.
    void LoadAssetBundleAsync(const std::string& _assetName, AssetsLoadCallback _callFun, std::any param = {},
                              engine::AssetType type = engine::AssetType::Any);

    // Scene paths are asset keys of scene assets, used exactly as given. LoadScene answers false when
    // no provider serves the scene; LoadSceneAsync then calls back at once with a null operation;
    // UnloadScene answers the provider's unload operation, null when no provider serves the scene.
    bool LoadScene(const std::string& _assetName, engine::LoadSceneMode mode);
    void LoadSceneAsync(const std::string& _assetName, engine::LoadSceneMode mode, AssetsSceneLoadCallback _callFun);
    std::shared_ptr<engine::AsyncOperation> UnloadScene(engine::Scene* scene);

    // The cached handle, or null; the key is used exactly as given.
    AssetObject* GetAssetObject(const std::string& key) const;
    // The handle whose asset is obj, or null.
    AssetObject* GetAssetObject(const engine::Object* obj) const;
    // Whether something was loaded from the folder of key ('/' and '\' count alike).
    bool CheckAssetObjectFolder(const std::string& key) const;

    // A null or listed provider is ignored. Appended (last) providers are asked first.
    void AddAssetProvider(std::shared_ptr<AssetProviderBase> provider, bool last);
    void RemoveAssetProvider(const std::shared_ptr<AssetProviderBase>& provider);
    const std::vector<std::shared_ptr<AssetProviderBase>>& GetProviderList() const { return m_providerList; }
    bool IsAllProviderReady();
    void Initialize(bool clear);
    void Clear();

    // Adding a root again moves it to the front of the search (roots are searched last-added first).
    void AddSearchPath(const std::string& path);
    std::vector<std::string>& GetSearchPathList() { return m_searchPathList; }
    void ClearSearchCache();
    std::string GetFullPath(const std::string& name);

    void ForceUnloadUnusedAssets();

    // The per-frame step (run by AssetManagerEngine):
    //   1. the engine's sweep of unreferenced assets, when forced or after more than
    //      CheckUnloadUnuseCount unloads;
    //   2. every provider's step, in list order (asynchronous completions and their callbacks);
    //   3. deliveries of cached assets asked for before this step;
    //   4. the temporary reference of every new handle is dropped;
    //   5. handles whose count stayed 0 for more than UnloadDelayTime seconds of game time unload.
    // A callback that throws leaves the step; what was not yet delivered is delivered next step.
    void Update();

    // Internal: used by AssetObject.Release and the manager itself.
    void AddUnloadAsset(AssetObject* assetObject);
    void RemoveUnloadAsset(AssetObject* assetObject);

    // For tests and diagnostics.
    size_t LoadedCount() const { return m_loadedMap.size(); }
    size_t DelayUnloadCount() const { return m_delayUnloadList.size(); }
    int UnloadCount() const { return m_unloadCount; }

protected:
    void OnInit() override;
    // Only DestoryInstance gets here (tests): the step object goes with the manager.
    void OnDestroy() override;

private:
    std::shared_ptr<AssetProviderBase> FindProvider(const std::string& path) const;
    AssetObject* MakeHandle(const std::string& key, const std::string& fullPath,
                            const std::shared_ptr<AssetProviderBase>& provider, engine::Object* asset);
    void OnAsyncLoaded(const std::string& key, const std::string& path,
                       const std::shared_ptr<AssetProviderBase>& provider, engine::Object* obj);
    void AnswerWaiters(const std::string& key, AssetObject* handle);
    void UnloadAssetImp(AssetObject* assetObject);
    void MarkFolderLoaded(const std::string& key);
    static std::string FolderOf(const std::string& key);

    std::unordered_map<std::string, std::string> m_searchPathCache;
    std::vector<std::string> m_searchPathList;
    std::vector<std::shared_ptr<AssetProviderBase>> m_providerList;
    std::vector<std::shared_ptr<AssetProviderBase>> m_updating;  // Update's walk list, kept for its capacity
    std::unordered_map<std::string, std::unique_ptr<AssetObject>> m_loadedMap;  // owns the handles it hands out
    std::unordered_map<std::string, bool> m_loadedFolderMap;  // folders kept with '/' separators
    std::vector<AssetObjectRef> m_autoReleaseList;
    std::vector<AssetObjectRef> m_delayUnloadList;
    int m_unloadCount = 0;
    bool m_forceUnloadUnuseResource = false;
    std::unordered_map<std::string, std::vector<CallbackObject>> m_loadingCBMap;
    std::vector<CallbackObject> m_loadedCBList;
    std::vector<CallbackObject> m_loadedDelayCBList;
    std::unordered_map<int, AssetObject*> m_obj2AssetObjectMap;  // by the asset's instance id
    engine::Ref<engine::GameObject> m_engineObject;
};

}  // namespace VIror
