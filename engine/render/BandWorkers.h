#pragma once
// Worker threads that run one job over numbered bands of a frame: each band is taken by exactly one
// thread, so work that writes only its own band's pixels gives the same result for any thread count.
// The calling thread works too. Started at first use; joined when the program ends.
namespace engine {

class BandWorkers {
public:
    using Job = void (*)(void* context, int band);
    // Threads in all, the caller included: 1 runs everything on the caller. n <= 0 picks the
    // machine's core count.
    static void SetThreadCount(int n);
    static int GetThreadCount();
    // Runs job(context, b) for every b in [0, bands) and returns when all are done. Bands start in
    // increasing order, a thread taking the next band only once its last one is done, so a band
    // may wait for one before it.
    static void Run(int bands, Job job, void* context);
};

}  // namespace engine
