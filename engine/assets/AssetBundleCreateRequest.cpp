#include "engine/assets/AssetBundleCreateRequest.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/detail/AssetStore.h"
#include "engine/core/Debug.h"
#include "engine/core/Engine.h"

namespace engine {

// The state a bundle read shares between the main thread and the read thread. Whoever claims the
// read first does it; the other side waits for it (main thread) or drops it (read thread).
struct AssetBundleCreateRequest::State {
    std::mutex mutex;
    std::condition_variable readDone;
    enum class Phase { Waiting, Reading, Read } phase = Phase::Waiting;
    bool fromMemory = false;
    std::string path, bytes, name;
    int generation = detail::AssetStore::Get().generation;  // made on the main thread
    std::optional<BundleFile> file;
    std::string error;

    // Answers false, doing nothing, when the read was claimed already.
    bool ClaimAndRead() {
        {
            std::lock_guard lock(mutex);
            if (phase != Phase::Waiting) return false;
            phase = Phase::Reading;
        }
        std::optional<BundleFile> result;
        std::string fault;
        try {
            result = BundleFile::Parse(fromMemory ? std::move(bytes) : detail::ReadBundleBytes(path), name);
        } catch (const std::exception& e) {
            fault = e.what();
        }
        {
            std::lock_guard lock(mutex);
            file = std::move(result);
            error = std::move(fault);
            phase = Phase::Read;
        }
        readDone.notify_all();
        return true;
    }
    // Main thread: the read is finished when this returns.
    void EnsureRead() {
        if (ClaimAndRead()) return;
        std::unique_lock lock(mutex);
        readDone.wait(lock, [&] { return phase == Phase::Read; });
    }
    bool IsRead() {
        std::lock_guard lock(mutex);
        return phase == Phase::Read;
    }
};

AssetBundleCreateRequest::AssetBundleCreateRequest(std::shared_ptr<State> state) : m_state(std::move(state)) {}
AssetBundleCreateRequest::~AssetBundleCreateRequest() = default;

AssetBundle* AssetBundleCreateRequest::GetAssetBundle() {
    Complete();
    return m_bundle.Get();
}

float AssetBundleCreateRequest::GetProgress() const {
    if (IsDone()) return 1.0f;
    return m_state->IsRead() ? 0.9f : 0.0f;
}

void AssetBundleCreateRequest::Complete() {
    if (IsDone()) return;
    m_state->EnsureRead();
    // A read started before an engine shutdown loads nothing into the run after it.
    const bool stale = m_state->generation != detail::AssetStore::Get().generation;
    if (!stale && m_state->file)
        m_bundle = detail::AdoptBundle(std::move(*m_state->file), m_state->name);
    else if (!stale)
        Debug::LogError(m_state->error);
    m_state->file.reset();
    Finish();
}

namespace {
std::shared_ptr<AssetBundleCreateRequest> StartRead(std::shared_ptr<AssetBundleCreateRequest::State> state) {
    auto request = std::make_shared<AssetBundleCreateRequest>(state);
    detail::RunOnReadThread([state, request] {
        if (!state->ClaimAndRead()) return;  // the main thread took it over
        Engine::Post([request] { request->Complete(); });
    });
    return request;
}
}  // namespace

std::shared_ptr<AssetBundleCreateRequest> AssetBundleCreateRequest::ReadFile(const std::string& path) {
    auto state = std::make_shared<State>();
    state->path = path;
    state->name = path;
    return StartRead(std::move(state));
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundleCreateRequest::ReadMemory(std::string bytes,
                                                                               const std::string& nameForErrors) {
    auto state = std::make_shared<State>();
    state->fromMemory = true;
    state->bytes = std::move(bytes);
    state->name = nameForErrors;
    return StartRead(std::move(state));
}

}  // namespace engine
