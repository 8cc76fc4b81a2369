#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Object.h"

namespace engine {

class Asset;
class AssetBundle;

// An operation that finishes on the main thread. Held by shared_ptr; poll IsDone on the main thread,
// or hand OnCompleted a function. Main thread only.
class AsyncOperation {
public:
    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    bool IsDone() const { return m_done; }
    // 0 until the work is under way, 1 once done.
    virtual float GetProgress() const { return m_done ? 1.0f : 0.0f; }
    // Runs handler once on the main thread when the operation finishes; at once when it already has.
    void OnCompleted(std::function<void(AsyncOperation&)> handler);

    // An operation that is done from the start.
    static std::shared_ptr<AsyncOperation> MakeDone();

protected:
    // Marks the operation done and runs the handlers, once. A handler that throws is logged and the
    // rest still run.
    void Finish();

private:
    bool m_done = false;
    std::vector<std::function<void(AsyncOperation&)>> m_handlers;
};

// The load of a bundle (AssetBundle::LoadFromFileAsync, LoadFromMemoryAsync). The bytes are read and
// checked on a worker thread; the bundle is made on the main thread in the frame after.
class AssetBundleCreateRequest : public AsyncOperation {
public:
    struct State;  // shared with the worker
    explicit AssetBundleCreateRequest(std::shared_ptr<State> state);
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

// The load of one asset (AssetBundle::LoadAssetAsync, Resources::LoadAsync): done in the frame after
// the request, on the main thread.
class AssetBundleRequest : public AsyncOperation {
public:
    explicit AssetBundleRequest(std::function<Asset*()> load);
    // The asset, or null when absent, of another type, or unloaded since. An unfinished request
    // completes now.
    Asset* GetAsset();
    // Main thread: runs the load and finishes the request (once).
    void Complete();

private:
    std::function<Asset*()> m_load;
    Ref<Asset> m_asset;
};

}  // namespace engine
