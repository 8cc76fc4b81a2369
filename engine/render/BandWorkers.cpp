#include "engine/render/BandWorkers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

class Pool {
public:
    ~Pool() { Stop(); }

    void SetCount(int n) {
        if (n <= 0) n = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        if (n == m_count) return;
        Stop();
        m_count = n;
    }
    int Count() {
        if (m_count == 0) SetCount(0);
        return m_count;
    }

    void Run(int bands, BandWorkers::Job job, void* context) {
        const int count = Count();
        if (count <= 1 || bands <= 1) {
            for (int b = 0; b < bands; ++b) job(context, b);
            return;
        }
        Start(count - 1);
        {
            std::lock_guard lock(m_mutex);
            m_job = job;
            m_context = context;
            m_bands = bands;
            m_next.store(0);
            m_busy = static_cast<int>(m_threads.size());
            ++m_generation;
        }
        m_wake.notify_all();
        Work();
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [&] { return m_busy == 0; });
    }

private:
    int m_count = 0;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    BandWorkers::Job m_job = nullptr;
    void* m_context = nullptr;
    int m_bands = 0, m_busy = 0;
    unsigned m_generation = 0;
    bool m_stop = false;
    std::atomic<int> m_next{0};

    void Work() {
        for (int b = m_next.fetch_add(1); b < m_bands; b = m_next.fetch_add(1)) m_job(m_context, b);
    }

    void Start(int workers) {
        if (static_cast<int>(m_threads.size()) == workers) return;
        m_stop = false;
        // A new worker waits for the next job, never for one that ran before it existed.
        const unsigned current = m_generation;
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this, current] {
                unsigned seen = current;
                for (;;) {
                    {
                        std::unique_lock lock(m_mutex);
                        m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
                        if (m_stop) return;
                        seen = m_generation;
                    }
                    Work();
                    std::lock_guard lock(m_mutex);
                    if (--m_busy == 0) m_done.notify_one();
                }
            });
    }

    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (auto& t : m_threads) t.join();
        m_threads.clear();
    }
};

Pool& P() {
    static Pool pool;
    return pool;
}

}  // namespace

void BandWorkers::SetThreadCount(int n) { P().SetCount(n); }
int BandWorkers::GetThreadCount() { return P().Count(); }
void BandWorkers::Run(int bands, Job job, void* context) { P().Run(bands, job, context); }

}  // namespace engine
