#include "engine/render/BandWorkers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

namespace {

// Bands are handed out by one atomic ticket holding the job's generation (high 32 bits) and the
// next band (low 32 bits), so a worker that wakes late, even after the job it woke for is over,
// can never take a band of another job. The caller takes bands too and waits only for the bands
// to be done, never for every worker to have been scheduled: on a loaded host a job finishes with
// the threads that got to it.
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
        Snapshot s;
        {
            std::lock_guard lock(m_mutex);
            m_current = {job, context, bands, m_current.generation + 1};
            s = m_current;
            m_done.store(0, std::memory_order_relaxed);
            m_ticket.store(static_cast<uint64_t>(s.generation) << 32, std::memory_order_release);
        }
        // Sequentially consistent with the sleepers' count: a worker either sees the new signal
        // or is counted before the caller looks, and then woken.
        m_signal.fetch_add(1);
        if (m_sleepers.load() > 0) m_signal.notify_all();
        Work(s);
        const auto until = std::chrono::steady_clock::now() + kSpin;
        for (unsigned spin = 0;; ++spin) {
            const int done = m_done.load(std::memory_order_acquire);
            if (done == bands) break;
            if (spin % 64 != 0 || std::chrono::steady_clock::now() < until)
                Pause();
            else
                m_done.wait(done, std::memory_order_acquire);
        }
    }

private:
    // How long an idle thread polls before it sleeps: the jobs of one step follow each other
    // closer than that, and a sleeping pool costs nothing between frames.
    static constexpr std::chrono::microseconds kSpin{50};
    static constexpr uint32_t kNoBand = 0xffffffffu;

    struct Snapshot {
        BandWorkers::Job job = nullptr;
        void* context = nullptr;
        int bands = 0;
        uint32_t generation = 0;
    };

    int m_count = 0;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;  // guards m_current and m_stop
    Snapshot m_current;
    bool m_stop = false;
    std::atomic<uint64_t> m_ticket{kNoBand};
    std::atomic<int> m_done{0};
    std::atomic<uint32_t> m_signal{0};  // bumped for every job and for the stop
    std::atomic<int> m_sleepers{0};

    static void Pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#else
        std::this_thread::yield();
#endif
    }

    // The next band of job s, or kNoBand once its bands are all taken or another job began.
    uint32_t Claim(const Snapshot& s) {
        uint64_t t = m_ticket.load(std::memory_order_acquire);
        for (;;) {
            if (static_cast<uint32_t>(t >> 32) != s.generation) return kNoBand;
            const auto band = static_cast<uint32_t>(t);
            if (band >= static_cast<uint32_t>(s.bands)) return kNoBand;
            if (m_ticket.compare_exchange_weak(t, t + 1, std::memory_order_acq_rel, std::memory_order_acquire)) return band;
        }
    }

    void Work(const Snapshot& s) {
        for (uint32_t b = Claim(s); b != kNoBand; b = Claim(s)) {
            s.job(s.context, static_cast<int>(b));
            if (m_done.fetch_add(1, std::memory_order_acq_rel) + 1 == s.bands) m_done.notify_all();
        }
    }

    void Start(int workers) {
        if (static_cast<int>(m_threads.size()) == workers) return;
        {
            std::lock_guard lock(m_mutex);
            m_stop = false;
        }
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] {
                uint32_t seenJob = 0;
                {
                    // A new worker waits for the next job, never for one that ran before it existed.
                    std::lock_guard lock(m_mutex);
                    seenJob = m_current.generation;
                }
                uint32_t signal = m_signal.load(std::memory_order_acquire);
                for (;;) {
                    Snapshot s;
                    {
                        std::lock_guard lock(m_mutex);
                        if (m_stop) return;
                        s = m_current;
                    }
                    if (s.generation != seenJob) {
                        seenJob = s.generation;
                        Work(s);
                    }
                    // A short spin catches the next job of a step without a sleep and a wake.
                    const auto until = std::chrono::steady_clock::now() + kSpin;
                    for (unsigned spin = 1; m_signal.load(std::memory_order_acquire) == signal; ++spin) {
                        if (spin % 64 != 0 || std::chrono::steady_clock::now() < until) {
                            Pause();
                            continue;
                        }
                        m_sleepers.fetch_add(1);
                        m_signal.wait(signal);
                        m_sleepers.fetch_sub(1);
                    }
                    signal = m_signal.load();
                }
            });
    }

    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_signal.fetch_add(1);
        m_signal.notify_all();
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
