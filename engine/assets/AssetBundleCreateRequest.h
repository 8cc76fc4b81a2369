#pragma once
#include <memory>
#include <string>

#include "engine/assets/AsyncOperation.h"
#include "engine/base/Object.h"

namespace engine {

class AssetBundle;

// The load of a bundle (AssetBundle::LoadFromFileAsync, LoadFromMemoryAsync). The bytes are read and
// checked on a worker thread; the bundle is made on the main thread in the frame after.
class AssetBundleCreateRequest : public AsyncOperation {
public:
    struct State;  // shared with the worker
    explicit AssetBundleCreateRequest(std::shared_ptr<State> state);
    // Starts the read of a bundle file, or the check of bundle bytes, on the bundle-read thread.
    static std::shared_ptr<AssetBundleCreateRequest> ReadFile(const std::string& path);
    static std::shared_ptr<AssetBundleCreateRequest> ReadMemory(std::string bytes, const std::string& nameForErrors);
    ~AssetBundleCreateRequest() override;

    // The bundle, or null when the load failed (the error was logged once). An unfinished request
    // completes now: the main thread waits for (or does) the read and makes the bundle.
    AssetBundle* GetAssetBundle();
    float GetProgress() const override;
    // Main thread: makes the bundle from the finished read and finishes the request (once).
    void Complete();

private:
    std::shared_ptr<State> m_state;
    Ref<AssetBundle> m_bundle;
};

}  // namespace engine
