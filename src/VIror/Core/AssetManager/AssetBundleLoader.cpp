/*
 * Loads and unloads asset bundles by name, with their dependencies, and counts the claims on each.
 * Two manifests come first: one fills the dependency table, the other maps asset paths to bundle
 * names. A request finds or makes a shared record, which enters the loaded table at once or passes
 * through the loading slots, after a wait in the queue when those are full. A claim on a record is
 * also a claim on the dependencies it holds, and giving it back follows the same links. Update
 * must be called regularly, since it completes loads, refills slots and does the actual unloading.
 */
#include "VIror/Core/AssetManager/AssetBundleLoader.h"

#include "engine/lua/Register.h"

#include <algorithm>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AssetManager/AssetHttpRequestId.h"
#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/ResManifestFile.h"
#include "VIror/Core/Network/HttpClient.h"
#include "VIror/Core/Network/NetworkManager.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleCreateRequest.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Application.h"
#include "engine/core/Debug.h"

namespace VIror {

namespace {
// Looked up at each use rather than kept: the cache may be made again (tests) while a loader lives.
std::string FullPathOf(const std::string& name) { return AssetManager::Instance()->GetFullPath(name); }

// Removes the names of the current walk on the way out, so that only the bundles the walk is
// inside count as a cycle, not every bundle it met.
struct WalkStep {
    std::unordered_set<std::string>& walk;
    std::string name;
    // False when the name was already in the walk; the step that did insert it then stays
    // responsible for removing it.
    bool added;
    WalkStep(std::unordered_set<std::string>& w, const std::string& n) : walk(w), name(n), added(w.insert(n).second) {}
    ~WalkStep() {
        if (added) walk.erase(name);
    }
};
}  // namespace

AssetBundleLoader::AssetBundleLoader() = default;

// Bundles still loaded or in flight are unloaded with the loader, so pointers handed out earlier
// must not be used afterwards.
AssetBundleLoader::~AssetBundleLoader() { Clear(); }

// Removes each ".ab" it finds, wherever it stands: "ui/main.ab" gives "ui/main". The search goes
// on from the place of the cut, so "a.ab.ab" gives "a".
std::string AssetBundleLoader::StripAbSuffix(const std::string& name) {
    std::string out = name;
    for (size_t at = out.find(".ab"); at != std::string::npos; at = out.find(".ab", at)) out.erase(at, 3);
    return out;
}

// A WebGL player cannot read bundles from local files synchronously, so this answer switches the
// manifests and the asynchronous path to HTTP.
bool AssetBundleLoader::IsBrowserBuild() {
    return engine::Application::GetPlatform() == engine::RuntimePlatform::WebGLPlayer;
}

namespace {
// GET url with the network manager's client; done(bundle) runs in a later frame with the bundle
// read from the answer, or null after one error naming the failed download.
void FetchManifestBundle(const std::string& url, AssetHttpRequestId id, std::weak_ptr<int> alive,
                         std::function<void(engine::AssetBundle*)> done) {
    NetworkManager::Instance()->GetHttpClient()->HttpGet(
        url, static_cast<int>(id),
        [url, alive, done = std::move(done)](const std::string&, const engine::DownloadHandler* data,
                                             const std::string& error) {
            // Tested before done is touched, because done holds a raw pointer to the loader, which
            // may have been destroyed while the download ran.
            if (alive.expired()) return;
            // An answer without data counts as failed even when the error text is empty.
            if (!error.empty() || !data) {
                engine::Debug::LogError("bundle download failed: " + url + ": " + error);
                done(nullptr);
                return;
            }
            done(engine::AssetBundle::LoadFromMemory(data->GetData(), url));
        });
}

// The manifest bundle at the cache path of name: fetched over HTTP when fetch (a browser build;
// read(url, bundle) runs in a later frame), read from the file at once otherwise. False for an empty name.
bool FetchOrLoadManifestBundle(const std::string& name, bool fetch, AssetHttpRequestId id, std::weak_ptr<int> alive,
                               std::function<void(const std::string& url, engine::AssetBundle*)> read) {
    if (name.empty()) return false;
    const std::string url = FullPathOf(name);
    if (fetch)
        FetchManifestBundle(url, id, std::move(alive), [url, read = std::move(read)](engine::AssetBundle* ab) { read(url, ab); });
    else
        read(url, engine::AssetBundle::LoadFromFile(url));
    // True says only that the read was started or has run, not that the manifest was usable;
    // IsReady tells that.
    return true;
}
}  // namespace

// ---- manifests ----

bool AssetBundleLoader::LoadMainfest(const std::string& abManifestPath) {
    return FetchOrLoadManifestBundle(abManifestPath, IsBrowserBuild(), AssetHttpRequestId::BuildManifest, m_lifetime,
                                     [this](const std::string& url, engine::AssetBundle* ab) { _LoadMainfest(url, ab); });
}

// Rebuilds the dependency table from the build manifest. When the bundle or its manifest asset is
// missing, the table of an earlier load stays in use.
void AssetBundleLoader::_LoadMainfest(const std::string& fullPath, engine::AssetBundle* ab) {
    if (!ab) {
        engine::Debug::LogError("LoadMainfest ab NULL error ! --" + fullPath);
        return;
    }
    auto* manifest = ab->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::AssetPath);
    if (!manifest) {
        engine::Debug::LogError("LoadMainfest NULL error !");
        ab->Unload(true);
        return;
    }
    // Built aside and swapped in: a failed read never leaves a half-filled table.
    std::unordered_map<std::string, std::vector<std::string>> table;
    for (const std::string& bundle : manifest->GetAllAssetBundles()) {
        std::vector<std::string> depends;
        for (const std::string& dependency : manifest->GetAllDependencies(bundle))
            depends.push_back(StripAbSuffix(dependency));
        // The suffix is cut from keys and dependencies alike, so that a dependency's name can
        // itself be looked up as a key when the loader walks down the tree.
        table[StripAbSuffix(bundle)] = std::move(depends);
    }
    // Unload(true) destroys the manifest object too, so it must come after the last read from it.
    ab->Unload(true);
    _dependsDataList.swap(table);
    engine::Debug::Log("AssetBundleLoader dependsCount=" + std::to_string(_dependsDataList.size()));
    m_hasBuildManifest = true;
    ++mReadyTick;
}

bool AssetBundleLoader::LoadResManifest(const std::string& resmanifest, const std::string& assetPath) {
    return FetchOrLoadManifestBundle(resmanifest, IsBrowserBuild(), AssetHttpRequestId::ResourceManifest, m_lifetime,
                                     [this, assetPath](const std::string&, engine::AssetBundle* ab) {
                                         _LoadResManifest(assetPath, ab);
                                     });
}

// Builds the map from asset path to bundle name out of a text asset. The new map is swapped in
// only after the whole text has been parsed, so an error leaves the earlier map in place.
void AssetBundleLoader::_LoadResManifest(const std::string& assetPath, engine::AssetBundle* ab) {
    if (!ab) {
        engine::Debug::LogError("InitResManifest error");
        return;
    }
    try {
        auto* text = ab->LoadAsset<engine::TextAsset>(assetPath);
        if (!text) throw std::runtime_error("bundle '" + ab->GetBundleName() + "' holds no text asset '" + assetPath + "'");
        std::unordered_map<std::string, std::string> map;
        for (const auto& [bundle, keys] : ResManifestFile::Parse(text->GetText())) {
            for (const std::string& key : keys) map[key] = bundle;  // an asset listed twice ends with the later bundle
            // The bundle also maps to itself, which lets GetBundleName and IsABExist accept a
            // bundle name as well as an asset path.
            map[bundle] = bundle;
        }
        _assetPath2ABNameMap.swap(map);
        m_hasResManifest = true;
        ++mReadyTick;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("InitResManifest error: ") + e.what());
    }
    // Reached after success and after a caught error alike, so the manifest bundle does not stay
    // loaded.
    ab->Unload(true);
}

bool AssetBundleLoader::IsReady() const { return m_hasBuildManifest && m_hasResManifest; }

// A name missing from the map comes back unchanged and is then treated as a bundle name.
std::string AssetBundleLoader::GetBundleName(const std::string& _assetName) const {
    auto it = _assetPath2ABNameMap.find(_assetName);
    return it == _assetPath2ABNameMap.end() ? _assetName : it->second;
}

bool AssetBundleLoader::IsABExist(const std::string& _assetName) const {
    return _assetPath2ABNameMap.count(_assetName) != 0;
}

// Null means the bundle is not in the manifest; an empty list means it has no dependencies. The
// pointer goes into the table itself, so it ends with the next manifest load or Clear.
const std::vector<std::string>* AssetBundleLoader::GetDependencies(const std::string& _hashName) const {
    auto it = _dependsDataList.find(_hashName);
    return it == _dependsDataList.end() ? nullptr : &it->second;
}

// ---- tables ----

AssetBundleLoader::Record AssetBundleLoader::FindReady(const std::string& _hashName) const {
    // The queue is a plain list because its order decides who loads next, hence the linear search.
    for (const Record& record : _readyABList)
        if (record->_hashName == _hashName) return record;
    return nullptr;
}

void AssetBundleLoader::EraseReady(const Record& record) {
    _readyABList.erase(std::remove(_readyABList.begin(), _readyABList.end(), record), _readyABList.end());
}

// The unload table is not searched: a record waiting there is still in one of these three places
// until UpdateUnLoad drops it, so a new request finds it and can claim it again.
AssetBundleLoader::Record AssetBundleLoader::Find(const std::string& _hashName) const {
    if (auto it = _loadedABList.find(_hashName); it != _loadedABList.end()) return it->second;
    if (auto it = _loadingABList.find(_hashName); it != _loadingABList.end()) return it->second;
    return FindReady(_hashName);
}

int AssetBundleLoader::GetRefCount(const std::string& _hashName) const {
    const Record record = Find(_hashName);
    return record ? record->_refCount : 0;
}

namespace {
// Compares the record as well as the name, because after a failure the same name may already
// belong to a newer record that must stay.
template <class Map, class R>
void EraseIfSame(Map& map, const R& record) {
    auto it = map.find(record->_hashName);
    if (it != map.end() && it->second == record) map.erase(it);
}
}  // namespace

void AssetBundleLoader::UnloadBundleOf(const Record& record) {
    if (engine::AssetBundle* ab = record->_ab.Get()) {
        // The reference is cleared before the bundle goes, so the record never points at an
        // unloaded bundle.
        record->_ab.Reset();
        ab->Unload(true);
    }
}

// A failed load leaves every table, and the claims its requests took on its dependencies are given
// back, so those can unload. A later request loads the bundle anew.
void AssetBundleLoader::Forget(const Record& record) {
    if (record->m_forgotten) return;
    // Set before anything else, so that calls coming back to this record through other paths
    // return at once.
    record->m_forgotten = true;
    EraseIfSame(_loadingABList, record);
    EraseIfSame(_loadedABList, record);
    EraseIfSame(_unloadABList, record);
    EraseReady(record);
    // Every claim on this record was also passed to each dependency it holds, so 3 claims here
    // mean 3 returns to each of them. Count and list are emptied first, which leaves nothing to be
    // returned twice.
    const int claims = record->_refCount;
    record->_refCount = 0;
    const std::vector<Record> depends = std::move(record->_depends);
    record->_depends.clear();
    for (int i = 0; i < claims; ++i)
        for (const Record& dependency : depends) UnloadAssetBundleAsync(dependency);
}

// Runs the waiting callbacks in order of request, with null when no bundle is there. The list is
// checked anew each round, so callbacks added by a callback run too.
void AssetBundleLoader::RunCallbacks(const Record& record) {
    while (!record->_callFunList.empty()) {
        // Taken off first: a callback that throws is never called again.
        AssetBundleLoadCallBack callback = std::move(record->_callFunList.front());
        record->_callFunList.erase(record->_callFunList.begin());
        try {
            if (callback) callback(record->_ab.Get());
        } catch (...) {
            // The callbacks behind the one that threw are kept for the next Update, which calls
            // them before its other work.
            if (!record->_callFunList.empty()) m_unfinishedCallbacks.push_back(record);
            throw;
        }
    }
}

// ---- synchronous path ----

engine::AssetBundle* AssetBundleLoader::LoadSync(const std::string& _assetName) {
    const std::string bundle = GetBundleName(_assetName);
    if (bundle.empty()) return nullptr;
    Walk walk;
    // The record is never null. After a failed load it is marked forgotten; while a download is
    // still under way it merely has no bundle yet.
    const Record record = LoadAssetBundleSync(bundle, walk);
    if (engine::AssetBundle* ab = record->_ab.Get()) return ab;
    // Answered null: the claim is not kept, so the caller has nothing to give back.
    if (!record->m_forgotten) UnloadAssetBundleAsync(record);
    return nullptr;
}

// Loads the bundle from its file, then its dependencies, and returns a record carrying one claim
// for this request. If A lists B and C, and B lists C, one load of A leaves 2 claims on C;
// unloading A takes both back.
AssetBundleLoader::Record AssetBundleLoader::LoadAssetBundleSync(const std::string& _hashName, Walk& walk) {
    WalkStep step(walk, _hashName);
    if (Record known = Find(_hashName)) {
        ClaimSync(known);
        return known;
    }
    auto record = std::make_shared<AssetBundleObject>();
    record->_hashName = _hashName;
    record->_refCount = 1;
    const std::string url = FullPathOf(_hashName);
    record->_ab = engine::AssetBundle::LoadFromFile(url);
    if (!record->_ab) {
        engine::Debug::LogError("LoadAssetBundleSync Error:" + url);
        record->m_forgotten = true;  // not kept
        return record;
    }
    if (auto it = _dependsDataList.find(_hashName); it != _dependsDataList.end()) {
        // Copied because claiming a dependency can run callbacks, and one that reloads the
        // manifest would destroy the list being walked.
        const std::vector<std::string> depends = it->second;
        for (const std::string& dependency : depends) {
            if (walk.count(dependency)) continue;  // a cycle: this walk is already inside it
            Record child = LoadAssetBundleSync(dependency, walk);
            // A dependency that failed is left out, and the bundle is kept without it. Later
            // claims and returns follow this list, so they stay balanced.
            if (!child->m_forgotten) record->_depends.push_back(std::move(child));
        }
    }
    // Entered only after its dependencies are complete, so a cycle is caught by the walk and not
    // by the tables.
    _loadedABList[_hashName] = record;
    return record;
}

// A synchronous claim on a known bundle: it and each dependency it holds get one claim, and
// whatever of them is still queued or loading is finished now, dependencies first.
void AssetBundleLoader::ClaimSync(const Record& record) {
    if (record->m_forgotten) return;
    ++record->_refCount;
    // A copy, since finishing a dependency may run callbacks that forget this record and empty its
    // list.
    const std::vector<Record> depends = record->_depends;
    for (const Record& dependency : depends) ClaimSync(dependency);
    // Checked after the dependencies, whose callbacks may already have finished this record or
    // dropped it.
    if (record->m_forgotten || _loadedABList.count(record->_hashName)) return;
    if (auto it = _loadingABList.find(record->_hashName); it != _loadingABList.end() && it->second == record) {
        // The load is in a slot: its request is completed on the spot, without waiting for the
        // next Update.
        DoLoadedCallFun(record);
        return;
    }
    if (FindReady(record->_hashName) == record) {
        // Leaves the queue before the file is read; otherwise UpdateReady could start a second
        // load of the same bundle.
        EraseReady(record);
        const std::string url = FullPathOf(record->_hashName);
        record->_ab = engine::AssetBundle::LoadFromFile(url);
        if (record->_ab) {
            _loadedABList[record->_hashName] = record;
        } else {
            engine::Debug::LogError("LoadAssetBundleSync Error:" + url);
            Forget(record);
        }
        // Earlier asynchronous requests are still waiting on this record; they get their answer
        // now, null after a failure.
        RunCallbacks(record);
    }
}

// ---- asynchronous path ----

void AssetBundleLoader::LoadAsync(const std::string& _assetName, AssetBundleLoadCallBack callFun) {
    const std::string bundle = GetBundleName(_assetName);
    // With an empty name nothing is started and the callback is not called.
    if (bundle.empty()) return;
    Walk walk;
    _LoadAssetBundleAsync(bundle, std::move(callFun), walk);
}

// Takes a bundle name as it is, without the asset path lookup that LoadAsync does first.
void AssetBundleLoader::LoadAssetBundleAsync(const std::string& _hashName, AssetBundleLoadCallBack _callFun) {
    if (_hashName.empty()) return;
    Walk walk;
    _LoadAssetBundleAsync(_hashName, std::move(_callFun), walk);
}

// Adds one claim to the record and to everything below it, the counterpart of
// UnloadAssetBundleAsync. The recursion ends because a record can be found by others only once its
// own dependency list is complete, so held records form no cycle.
void AssetBundleLoader::DoDependsRef(const Record& record) {
    if (record->m_forgotten) return;
    ++record->_refCount;
    for (const Record& dependency : record->_depends) DoDependsRef(dependency);
}

AssetBundleLoader::Record AssetBundleLoader::_LoadAssetBundleAsync(const std::string& _hashName,
                                                                   AssetBundleLoadCallBack _callFun, Walk& walk) {
    WalkStep step(walk, _hashName);
    // A loaded bundle answers before this call returns, so callers must expect their callback to
    // run inside the request.
    if (auto it = _loadedABList.find(_hashName); it != _loadedABList.end()) {
        const Record record = it->second;
        DoDependsRef(record);
        if (_callFun) _callFun(record->_ab.Get());
        return record;
    }
    if (Record known = Find(_hashName)) {
        DoDependsRef(known);
        // Still queued or loading, so the callback waits. An empty one may be stored too;
        // RunCallbacks skips it.
        known->_callFunList.push_back(std::move(_callFun));
        return known;
    }
    auto record = std::make_shared<AssetBundleObject>();
    record->_hashName = _hashName;
    record->_refCount = 1;
    record->_callFunList.push_back(std::move(_callFun));
    if (auto it = _dependsDataList.find(_hashName); it != _dependsDataList.end() && !it->second.empty()) {
        const std::vector<std::string> depends = it->second;
        // Set to the full number before the walk, since dependencies may count themselves down
        // during it. With 3 dependencies, one loaded already and one skipped as a cycle, the loop
        // leaves 1 to wait for.
        record->_dependLoadingCount = static_cast<int>(depends.size());
        // Weak, because the record holds its dependencies and their callback lists hold this
        // lambda; a strong reference would make the two keep each other alive.
        std::weak_ptr<AssetBundleObject> weak = record;
        for (const std::string& dependency : depends) {
            if (walk.count(dependency)) {  // a cycle: this walk is already inside it
                --record->_dependLoadingCount;
                continue;
            }
            // A dependency already in calls back during this walk.
            Record child =
                _LoadAssetBundleAsync(dependency, [this, weak](engine::AssetBundle*) { OnDependLoaded(weak); }, walk);
            // A dependency that failed at once has already counted itself down through its
            // callback, so the bundle does not wait for it.
            if (!child->m_forgotten) record->_depends.push_back(std::move(child));
        }
    }
    if (static_cast<int>(_loadingABList.size()) < MAX_LOADING_COUNT) {
        // Entered before the load starts: if DoLoad fails at once, Forget must find the entry to
        // free the slot again.
        _loadingABList[_hashName] = record;
        DoLoad(record);
    } else {
        // No free slot: UpdateReady starts it later, in order of arrival. Its dependencies were
        // started or queued before it.
        _readyABList.push_back(record);
    }
    return record;
}

// Counts down one finished dependency, whether it loaded or failed. A record that is gone or
// forgotten no longer cares.
void AssetBundleLoader::OnDependLoaded(const std::weak_ptr<AssetBundleObject>& weak) {
    const Record record = weak.lock();
    if (!record || record->m_forgotten) return;
    if (record->_dependLoadingCount <= 0) {
        engine::Debug::LogError("LoadAssetbundle depend error ! assetName:" + record->_hashName);
        return;
    }
    // The bundle's own load may end before its dependencies do; then the last of them completes it
    // here. If the request is still running, UpdateLoad completes it later.
    if (--record->_dependLoadingCount == 0 && record->_request && record->_request->IsDone()) DoLoadedCallFun(record);
}

void AssetBundleLoader::DoLoad(const Record& record) {
    const std::string url = FullPathOf(record->_hashName);
    if (IsBrowserBuild()) {
        FetchBundle(record, url);
        return;
    }
    record->_request = engine::AssetBundle::LoadFromFileAsync(url);
    if (!record->_request) {
        // Finished as failed at once: a record without a request would hold a loading slot for ever.
        engine::Debug::LogError("LoadAssetbundle path error ! assetName:" + record->_hashName);
        // Forgotten before the callbacks run, so a callback that asks for the same bundle starts a
        // fresh load instead of joining the failed one.
        Forget(record);
        RunCallbacks(record);
    }
}

// The record keeps its loading slot while the bytes travel; a synchronous request meanwhile answers
// null (there is nothing to complete) and the bundle still loads when they arrive.
void AssetBundleLoader::FetchBundle(const Record& record, const std::string& url) {
    // Tells DoLoadedCallFun that the missing request is not a failure, so the record is not
    // forgotten while the bytes are on their way.
    record->m_downloading = true;
    std::weak_ptr<int> alive = m_lifetime;
    std::weak_ptr<AssetBundleObject> weak = record;
    NetworkManager::Instance()->GetHttpClient()->HttpGet(
        url, static_cast<int>(AssetHttpRequestId::AssetBundle),
        [this, alive, weak, url](const std::string&, const engine::DownloadHandler* data, const std::string& error) {
            const Record fetched = weak.lock();
            // Nothing of the loader may be touched before this check: the answer can arrive after
            // the loader or the record is gone.
            if (alive.expired() || !fetched) return;
            fetched->m_downloading = false;
            if (fetched->m_forgotten) return;  // cleared meanwhile
            if (error.empty() && data) fetched->_request = engine::AssetBundle::LoadFromMemoryAsync(data->GetData(), url);
            // Covers a reported error, an answer without data and bytes for which no request could
            // be made.
            if (!fetched->_request) {
                engine::Debug::LogError("LoadAssetbundle http path error ! assetName:" + fetched->_hashName +
                                        (error.empty() ? std::string() : " (" + error + ")"));
                Forget(fetched);
                RunCallbacks(fetched);
            }
        });
}

void AssetBundleLoader::DoLoadedCallFun(const Record& record) {
    if (record->_request) {
        // Moved out before it is completed, so that a nested call for the same record finds no
        // request and cannot finish it twice.
        const std::shared_ptr<engine::AssetBundleCreateRequest> request = std::move(record->_request);
        record->_request.reset();
        engine::AssetBundle* ab = request->GetAssetBundle();  // completes an unfinished load now
        EraseIfSame(_loadingABList, record);
        XDebug::LogWarning("DoLoadedCallFun:{0}", record->_hashName);
        if (ab) {
            record->_ab = ab;
            XDebug::LogWarning("ffffffffffffffffffff DoLoadedCallFun:{0}", record->_hashName);
            // In the loaded table before the callbacks run, so a callback that requests this
            // bundle again gets it directly.
            _loadedABList[record->_hashName] = record;
        }
    }
    // A load that ended without a bundle is dropped here, and the callbacks below then receive
    // null.
    if (!record->_ab && !record->m_downloading) Forget(record);
    RunCallbacks(record);
}

// ---- unloading ----

void AssetBundleLoader::Unload(const std::string& _assetName) {
    const std::string bundle = GetBundleName(_assetName);
    if (bundle.empty()) return;
    // Gives back one claim only; the bundle stays loaded as long as others hold it.
    const Record record = Find(bundle);
    if (!record) {
        engine::Debug::LogError("UnLoadAssetbundle error ! assetName:" + bundle);
        return;
    }
    UnloadAssetBundleAsync(record);
}

void AssetBundleLoader::UnloadAssetBundleAsync(const Record& record) {
    if (record->m_forgotten) return;
    // One return too many is reported and stops here, before it could take claims from the
    // dependencies.
    if (record->_refCount <= 0) {
        engine::Debug::LogError("UnLoadAssetbundle refCount error ! assetName:" + record->_hashName);
        return;
    }
    --record->_refCount;
    const std::vector<Record> depends = record->_depends;
    for (const Record& dependency : depends) UnloadAssetBundleAsync(dependency);
    // Only noted for unloading. The bundle goes in UpdateUnLoad, so a new claim before then keeps
    // it without a reload.
    if (record->_refCount == 0) _unloadABList[record->_hashName] = record;
}

// ---- per-frame step ----

void AssetBundleLoader::Update() {
    if (!m_unfinishedCallbacks.empty()) {
        // Moved out, because RunCallbacks adds to the member list when a callback throws again.
        std::vector<Record> records = std::move(m_unfinishedCallbacks);
        m_unfinishedCallbacks.clear();
        size_t done = 0;
        try {
            for (; done < records.size(); ++done) RunCallbacks(records[done]);
        } catch (...) {
            // Starts behind the record that threw: RunCallbacks has already put that one back if
            // it has callbacks left.
            for (size_t i = done + 1; i < records.size(); ++i) m_unfinishedCallbacks.push_back(records[i]);
            throw;
        }
    }
    // The order matters: finished loads free slots that UpdateReady fills in the same step, and
    // unloading comes last, so claims made by this step's callbacks still save a bundle.
    UpdateLoad();
    UpdateReady();
    UpdateUnLoad();
}

void AssetBundleLoader::UpdateLoad() {
    if (_loadingABList.empty()) return;
    // Finished records are collected first, because completing them removes entries from the
    // loading table and their callbacks may add new ones, which would break a loop over it.
    tempLoadeds.clear();
    for (const auto& [name, record] : _loadingABList)
        if (record->_dependLoadingCount <= 0 && record->_request && record->_request->IsDone())
            tempLoadeds.push_back(record);
    // Moved out: the scratch list is empty between steps even when a callback throws.
    const std::vector<Record> finished = std::move(tempLoadeds);
    tempLoadeds.clear();
    for (const Record& record : finished)
        if (record->_request) DoLoadedCallFun(record);  // not yet finished by a dependency's callback
}

void AssetBundleLoader::UpdateReady() {
    while (!_readyABList.empty() && static_cast<int>(_loadingABList.size()) < MAX_LOADING_COUNT) {
        const Record record = _readyABList.front();
        _readyABList.erase(_readyABList.begin());
        // Takes its slot before loading. If the load fails at once, Forget frees the slot and the
        // loop goes on with the next in the queue.
        _loadingABList[record->_hashName] = record;
        DoLoad(record);
    }
}

void AssetBundleLoader::UpdateUnLoad() {
    for (auto it = _unloadABList.begin(); it != _unloadABList.end();) {
        const Record record = it->second;
        if (record->_refCount > 0) {
            it = _unloadABList.erase(it);  // claimed again meanwhile
        } else if (record->_ab) {
            it = _unloadABList.erase(it);
            EraseIfSame(_loadedABList, record);
            // The dependencies got their claims back when the count fell, so marking the record is
            // enough; anyone still holding it finds it dead.
            record->m_forgotten = true;
            UnloadBundleOf(record);
        } else {
            ++it;  // still loading: unloaded once it is in
        }
    }
}

// Drops everything at once, whatever the claim counts say. Waiting callbacks are discarded without
// being called, and both manifest tables are emptied.
void AssetBundleLoader::Clear() {
    std::vector<Record> all;
    for (auto& [name, record] : _loadedABList) all.push_back(record);
    for (auto& [name, record] : _loadingABList) all.push_back(record);
    // A record can be collected twice, from here and from another table; the second visit finds no
    // request and no bundle and does nothing.
    for (auto& [name, record] : _unloadABList) all.push_back(record);
    for (auto& record : _readyABList) all.push_back(record);
    _loadedABList.clear();
    _loadingABList.clear();
    _unloadABList.clear();
    _readyABList.clear();
    m_unfinishedCallbacks.clear();
    for (const Record& record : all) {
        // A download that answers later sees this mark and creates no request.
        record->m_forgotten = true;
        record->_callFunList.clear();
        record->_depends.clear();
        if (record->_request) {
            // A load in flight would otherwise leave its bundle loaded with nobody to unload it.
            const auto request = std::move(record->_request);
            record->_request.reset();
            if (!record->_ab) record->_ab = engine::Ref<engine::AssetBundle>(request->GetAssetBundle());
        }
        UnloadBundleOf(record);
    }
    _dependsDataList.clear();
    _assetPath2ABNameMap.clear();
}

// Makes the loader available to Lua, including Update, so a script can drive the per-frame step
// itself.
ENGINE_REGISTER(AssetBundleLoader) {
    using L = AssetBundleLoader;
    engine::lua::Class<L>("VIror.AssetBundleLoader")
        .Constructor<>()
        .Constant("MAX_LOADING_COUNT", L::MAX_LOADING_COUNT)
        .Method("LoadMainfest", &L::LoadMainfest)
        .Method("LoadResManifest", &L::LoadResManifest)
        .Method("IsReady", &L::IsReady)
        .Method("GetBundleName", &L::GetBundleName)
        .Method("IsABExist", &L::IsABExist)
        .Method("Clear", &L::Clear)
        .Method("LoadSync", &L::LoadSync)
        .Method("LoadAsync", &L::LoadAsync)
        .Method("LoadAssetBundleAsync", &L::LoadAssetBundleAsync)
        .Method("Unload", &L::Unload)
        .Method("Update", &L::Update);
}

}  // namespace VIror
