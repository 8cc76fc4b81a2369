/*
 * An asset provider for cache tests that serves text assets from memory and records the calls made
 * to it in order. Asynchronous loads hand their result to the base class's loaded queue instead of
 * calling back directly. The provider owns its assets, so a pointer it gives out lasts only as
 * long as the provider and its map entry.
 */
#pragma once
// A provider over assets held in memory, recording what the cache asks of it.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Core/AssetManager/AssetManager.h"
#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"
#include "engine/assets/TextAsset.h"

namespace testing_support {

class FakeProvider : public VIror::AssetProviderBase {
public:
    // Adds an asset served under path.
    engine::TextAsset* Add(const std::string& path, const std::string& bytes = "x") {
        auto asset = std::make_unique<engine::TextAsset>(path, bytes);
        engine::TextAsset* raw = asset.get();
        // Adding the same path again destroys the earlier asset, and pointers to it become
        // invalid.
        assets[path] = std::move(asset);
        return raw;
    }
    // A path that is claimed but whose load yields nothing.
    void AddBroken(const std::string& path) { broken.push_back(path); }

    bool FileExists(const std::string& path) override {
        // A broken path counts as existing but has no entry in assets, so the cache picks this
        // provider and then gets null from the load.
        return assets.count(path) || std::find(broken.begin(), broken.end(), path) != broken.end();
    }
    bool IsReady() override { return ready; }
    engine::Object* LoadAsset(const std::string& path, engine::AssetType) override {
        syncLoads.push_back(path);
        auto it = assets.find(path);
        return it == assets.end() ? nullptr : it->second.get();
    }
    void LoadAssetAsync(const std::string& path, LoadCallback callback, engine::AssetType) override {
        asyncLoads.push_back(path);
        auto it = assets.find(path);
        // A path without an asset is queued with null, so the failure travels the same way as a
        // success.
        PushLoadedQueue(path, it == assets.end() ? nullptr : it->second.get(), std::move(callback));
    }
    void LoadAssetBundleAsync(const std::string& path, LoadCallback callback, engine::AssetType) override {
        bundleLoads.push_back(path);
        // A bundle load has no asset to give, so null is queued even for a known path.
        PushLoadedQueue(path, nullptr, std::move(callback));
    }
    // Only recorded: the asset stays in the map and can be loaded again.
    void UnloadAsset(const std::string& path, engine::Object*) override { unloads.push_back(path); }
    void Initialize(bool clear) override { initialized.push_back(clear); }

    using VIror::AssetProviderBase::PushLoadedQueue;

    std::map<std::string, std::unique_ptr<engine::TextAsset>> assets;
    std::vector<std::string> broken;
    std::vector<std::string> syncLoads, asyncLoads, bundleLoads, unloads;
    std::vector<bool> initialized;
    bool ready = true;
};

}  // namespace testing_support
