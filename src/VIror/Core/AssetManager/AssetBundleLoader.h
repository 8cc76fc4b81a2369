#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets/Fwd.h"
#include "engine/base/Object.h"

namespace VIror {

// The bundle layer under the bundle provider. It reads the two manifests (the build manifest: which
// bundle depends on which; the resource manifest: which bundle holds which asset), loads bundles
// with their dependencies synchronously or asynchronously (at most MAX_LOADING_COUNT asynchronous
// loads in flight), counts the claims on each bundle and unloads a bundle, with every object
// loaded from it, once its count falls to 0.
//
// Claims: every request of a bundle adds one claim to it and, through the dependencies it holds, one
// to each of them; every Unload takes the same claims back. A dependency reached along two paths gets
// one claim per path, both ways. A bundle completes only once each of its dependencies is in (or
// failed). A dependency cycle in the manifest is cut where the walk meets a bundle it is already
// inside. A load that fails gives back the claims it holds on its dependencies.
//
// In the browser build the manifests and bundles are fetched over HTTP (request ids 1001, 1002 and
// 1003) and read from memory when they arrive; a failed download is reported once and fails the read.
//
// Bundle names drop every ".ab" they contain ("ui/main.ab" is "ui/main"); a bundle's file is found by
// that name through AssetManager.GetFullPath. Main thread only.
class AssetBundleLoader {
public:
    static constexpr int MAX_LOADING_COUNT = 10;
    // Called once the bundle is in hand; null when the load failed.
    using AssetBundleLoadCallBack = std::function<void(engine::AssetBundle* ab)>;

    struct AssetBundleObject {
        std::string _hashName;
        int _refCount = 0;
        std::vector<AssetBundleLoadCallBack> _callFunList;
        std::shared_ptr<engine::AssetBundleCreateRequest> _request;
        engine::Ref<engine::AssetBundle> _ab;  // reads as null once the bundle was unloaded
        int _dependLoadingCount = 0;
        std::vector<std::shared_ptr<AssetBundleObject>> _depends;
        bool m_forgotten = false;    // failed or cleared: in no table; claims on it mean nothing
        bool m_downloading = false;  // browser build: the bytes have not arrived yet
    };

    AssetBundleLoader();
    ~AssetBundleLoader();
    AssetBundleLoader(const AssetBundleLoader&) = delete;
    AssetBundleLoader& operator=(const AssetBundleLoader&) = delete;

    // Reads the build manifest bundle of that name (blocking, except in the browser build). False only
    // for an empty name. A failed read keeps the table of the last good read.
    bool LoadMainfest(const std::string& abManifestPath);
    // Reads the resource manifest: the text asset assetPath inside the bundle resmanifest. False only
    // for an empty bundle name. A failed read keeps the map of the last good read.
    bool LoadResManifest(const std::string& resmanifest, const std::string& assetPath);
    // True once both manifests were read.
    bool IsReady() const;
    // The bundle that holds the asset; a name the map does not hold stands for itself.
    std::string GetBundleName(const std::string& _assetName) const;
    // Whether the resource manifest lists the name (as an asset key or a bundle name).
    bool IsABExist(const std::string& _assetName) const;

    // The bundle of an asset (or of a bundle name), loaded now with its dependencies (a load in
    // flight is completed now); null when it cannot be loaded. Takes one claim when it answers a
    // bundle and none when it answers null.
    engine::AssetBundle* LoadSync(const std::string& _assetName);
    // The same, asynchronously; the callback gets the bundle or null. It runs inside this call when
    // the bundle and its dependencies are already loaded.
    void LoadAsync(const std::string& _assetName, AssetBundleLoadCallBack callFun);
    // Asynchronous load by bundle name, without the asset-to-bundle lookup.
    void LoadAssetBundleAsync(const std::string& _hashName, AssetBundleLoadCallBack _callFun);
    // Gives back one claim on the bundle of an asset (or of a bundle name).
    void Unload(const std::string& _assetName);
    // The per-frame step: finishes loads whose dependencies are in, starts queued loads while fewer
    // than MAX_LOADING_COUNT are in flight, unloads bundles whose count fell to 0.
    void Update();
    // Unloads every bundle and empties every table; the manifests' readiness stays.
    void Clear();

    // Diagnostics and tests.
    int GetRefCount(const std::string& _hashName) const;
    bool IsLoaded(const std::string& _hashName) const { return _loadedABList.count(_hashName) != 0; }
    size_t LoadingCount() const { return _loadingABList.size(); }
    size_t ReadyCount() const { return _readyABList.size(); }
    const std::vector<std::string>* GetDependencies(const std::string& _hashName) const;
    int GetReadyTick() const { return mReadyTick; }

    // "ui/main.ab" -> "ui/main".
    static std::string StripAbSuffix(const std::string& name);

private:
    using Record = std::shared_ptr<AssetBundleObject>;
    using Walk = std::unordered_set<std::string>;

    void _LoadMainfest(const std::string& fullPath, engine::AssetBundle* ab);
    void _LoadResManifest(const std::string& assetPath, engine::AssetBundle* ab);

    Record LoadAssetBundleSync(const std::string& _hashName, Walk& walk);
    void ClaimSync(const Record& record);
    Record _LoadAssetBundleAsync(const std::string& _hashName, AssetBundleLoadCallBack _callFun, Walk& walk);
    void UnloadAssetBundleAsync(const Record& record);
    void DoDependsRef(const Record& record);
    void DoLoad(const Record& record);
    void DoLoadedCallFun(const Record& record);
    void OnDependLoaded(const std::weak_ptr<AssetBundleObject>& weak);
    void Forget(const Record& record);
    void RunCallbacks(const Record& record);
    void UpdateLoad();
    void UpdateReady();
    void UpdateUnLoad();
    Record Find(const std::string& _hashName) const;
    Record FindReady(const std::string& _hashName) const;
    void EraseReady(const Record& record);
    void UnloadBundleOf(const Record& record);
    // Browser build: bundle bytes come over HTTP through the network manager's client.
    static bool IsBrowserBuild();
    void FetchBundle(const Record& record, const std::string& url);

    std::vector<Record> tempLoadeds;
    std::unordered_map<std::string, std::vector<std::string>> _dependsDataList;
    std::vector<Record> _readyABList;  // in the order queued
    std::map<std::string, Record> _loadingABList;
    std::map<std::string, Record> _loadedABList;
    std::map<std::string, Record> _unloadABList;
    std::unordered_map<std::string, std::string> _assetPath2ABNameMap;
    std::vector<Record> m_unfinishedCallbacks;  // records whose callbacks a throwing callback cut short
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);  // HTTP answers check it is alive
    int mReadyTick = 0;
    bool m_hasBuildManifest = false;
    bool m_hasResManifest = false;
};

}  // namespace VIror
