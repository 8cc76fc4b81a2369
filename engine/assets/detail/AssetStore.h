#pragma once
// What the engine holds of assets outside the loaded bundles (AssetBundle keeps those): assets whose
// bundle went away without them, and the resources store's cache. Only engine/assets includes this.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine::detail {

struct AssetStore {
    std::vector<std::unique_ptr<Asset>> orphans;        // left by Unload(false), freed by the sweep
    std::map<std::string, std::unique_ptr<Asset>> resources;  // "path|Type" -> asset
    // Raised by every Reset: a bundle read started before an engine shutdown finishes as null
    // instead of loading into the next run.
    int generation = 0;

    static AssetStore& Get();
    // Destroys and frees the asset when it is an orphan or a resource; false when it is neither.
    bool UnloadAsset(const Asset* asset);
    // Frees orphans and resources without users or destroyed by someone else. Answers the count.
    int Sweep();
    // Frees every orphan and resource and raises the generation (engine shutdown).
    void Reset();
};

// Marks the asset destroyed (weak handles turn null), then frees it.
void FreeAsset(std::unique_ptr<Asset> asset);

// Runs job on the engine's bundle-read thread, in submission order.
void RunOnReadThread(std::function<void()> job);

}  // namespace engine::detail
