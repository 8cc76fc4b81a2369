/*
 * Owns the assets held outside loaded bundles and runs read jobs on a background thread. Callers
 * queue a job under a lock and the thread takes them one at a time. The store itself has no lock.
 * Each path that drops an asset moves it into FreeAsset first and then removes the emptied slot
 * from its container.
 */
#include "engine/assets/detail/AssetStore.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace engine::detail {

namespace {
// One thread reads bundle files, in submission order. It is never joined: it may be blocked on a
// slow disk when the process ends, and every job holds shared state only.
class ReadThread {
public:
    // The members declared below are already built when this body runs, so the new thread can use
    // them at once.
    ReadThread() { std::thread([this] { Run(); }).detach(); }
    void Push(std::function<void()> job) {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

private:
    void Run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                // The condition is tested before sleeping and after each wake-up, so a job pushed
                // early is not missed and a spurious wake-up does no harm.
                m_wake.wait(lock, [&] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            // Runs with the lock released, so Push does not wait for a slow read. An exception
            // leaving the job would end the process; jobs have to catch their own.
            job();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
};
}  // namespace

void RunOnReadThread(std::function<void()> job) {
    // Made on the first call and not destroyed at exit, since the detached thread keeps using its
    // mutex and queue.
    static ReadThread* thread = new ReadThread();  // lives as long as the process
    thread->Push(std::move(job));
}

void FreeAsset(std::unique_ptr<Asset> asset) {
    if (!asset) return;
    // The parameter still owns the asset during this call; the memory goes when the function
    // returns.
    Object::DestroyImmediate(asset.get());
}

AssetStore& AssetStore::Get() {
    static AssetStore store;
    return store;
}

// Compares addresses, since the pointer alone does not give the resource key. It returns right
// after erasing, when the iterator is no longer valid.
bool AssetStore::UnloadAsset(const Asset* asset) {
    if (!asset) return false;
    for (auto it = orphans.begin(); it != orphans.end(); ++it)
        if (it->get() == asset) {
            FreeAsset(std::move(*it));
            orphans.erase(it);
            return true;
        }
    for (auto it = resources.begin(); it != resources.end(); ++it)
        if (it->second.get() == asset) {
            FreeAsset(std::move(it->second));
            resources.erase(it);
            return true;
        }
    return false;
}

int AssetStore::Sweep() {
    int freed = 0;
    // A destroyed asset is freed even if its user count is above zero.
    auto unused = [](const std::unique_ptr<Asset>& a) { return a->IsDestroyed() || a->GetUserCount() == 0; };
    for (auto it = orphans.begin(); it != orphans.end();) {
        if (unused(*it)) {
            FreeAsset(std::move(*it));
            // erase answers the next element, so only the branch that keeps an asset advances the
            // iterator.
            it = orphans.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    for (auto it = resources.begin(); it != resources.end();) {
        if (unused(it->second)) {
            FreeAsset(std::move(it->second));
            it = resources.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

void AssetStore::Reset() {
    ++generation;
    // The loop leaves null pointers behind; clear then drops the slots.
    for (auto& a : orphans) FreeAsset(std::move(a));
    orphans.clear();
    for (auto& [key, a] : resources) FreeAsset(std::move(a));
    resources.clear();
}

}  // namespace engine::detail
