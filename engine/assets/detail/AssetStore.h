#pragma once
// What the engine holds of assets: loaded bundles, assets whose bundle went away without them, and
// the resources store's cache. Only engine/assets includes this. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetBundle.h"

namespace engine::detail {

struct AssetStore {
    std::vector<std::unique_ptr<AssetBundle>> bundles;  // load order
    std::vector<std::unique_ptr<Asset>> orphans;        // left by Unload(false), freed by the sweep
    std::map<std::string, std::unique_ptr<Asset>> resources;  // "path|Type" -> asset
    // Raised by every Reset: a bundle read started before an engine shutdown finishes as null
    // instead of loading into the next run.
    int generation = 0;

    static AssetStore& Get();
    AssetBundle* FindBundle(const std::string& name) const;
    // Takes the bundle out of the table; null when it is not there.
    std::unique_ptr<AssetBundle> TakeBundle(const AssetBundle* bundle);
    // Destroys and frees the asset wherever the engine holds it; false when it holds no such asset.
    bool UnloadAsset(const Asset* asset);
    // Frees orphans and resources without users, and assets destroyed by someone else. Answers the count.
    int Sweep();
    // Unloads everything (engine shutdown, tests).
    void Reset();
};

// Marks the asset destroyed (weak handles turn null), then frees it.
void FreeAsset(std::unique_ptr<Asset> asset);

// Runs job on the engine's bundle-read thread, in submission order.
void RunOnReadThread(std::function<void()> job);

}  // namespace engine::detail
