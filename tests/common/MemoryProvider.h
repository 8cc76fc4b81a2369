#pragma once
// An asset provider over engine objects held in memory. Asynchronous answers can be held back
// (hold = true) and let go with Answer(), so a test decides in which frame a load completes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VIror/Core/AssetManager/Provider/AssetProviderBase.h"

namespace testing_support {

class MemoryProvider : public VIror::AssetProviderBase {
public:
    template <class T>
    T* Add(const std::string& path, std::unique_ptr<T> asset) {
        T* raw = asset.get();
        assets[path] = std::move(asset);
        return raw;
    }
    // A path that is served but whose load yields nothing.
    void AddBroken(const std::string& path) { assets[path] = nullptr; }

    bool FileExists(const std::string& path) override { return assets.count(path) != 0; }
    engine::Object* LoadAsset(const std::string& path, engine::AssetType) override {
        auto it = assets.find(path);
        return it == assets.end() ? nullptr : it->second.get();
    }
    void LoadAssetAsync(const std::string& path, LoadCallback callback, engine::AssetType type) override {
        asyncLoads.push_back(path);
        if (hold) {
            held.push_back({path, std::move(callback), type});
            return;
        }
        PushLoadedQueue(path, LoadAsset(path, type), std::move(callback));
    }
    // Queues the held answers; they arrive in the asset system's next step.
    void Answer() {
        auto pending = std::move(held);
        held.clear();
        for (auto& h : pending) PushLoadedQueue(h.path, LoadAsset(h.path, h.type), std::move(h.callback));
    }

    struct Held {
        std::string path;
        LoadCallback callback;
        engine::AssetType type;
    };
    std::map<std::string, std::unique_ptr<engine::Object>> assets;
    std::vector<std::string> asyncLoads;
    std::vector<Held> held;
    bool hold = false;
};

}  // namespace testing_support
