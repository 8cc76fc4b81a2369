/*
 * Runs small native kernels through the compute shader interface and checks binding rules, buffer
 * ownership and the spreading of groups over worker threads. The kernel set is registered during
 * static initialisation, before a test can construct a shader by its name. A test then binds
 * buffers, sets parameters, dispatches, and reads the results directly after the call, since
 * Dispatch returns when the work is done. Mix shows whether results depend on scheduling, and
 * CountRuns shows whether a group was skipped or repeated.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "common/BundleWriter.h"
#include "common/EngineFixture.h"
#include "engine/assets/AssetBundle.h"
#include "engine/base/Error.h"
#include "engine/compute/ComputeBuffer.h"
#include "engine/compute/ComputeShader.h"
#include "engine/core/LogCapture.h"
#include "engine/lua/Registry.h"
#include "engine/render/BandWorkers.h"

namespace {

// out[i] = in[left neighbour] * scale + i, with a shared "any above limit" flag: each thread reads
// another thread's input, so a kernel that wrote in place would depend on the order of the groups.
void Mix(const engine::KernelArgs& a, int gx, int gy, int gz) {
    // The whole dispatch is treated as one grid of records, groups times threads along each axis.
    // Buffers 0 and 1 must hold a record for each point of it.
    const int width = a.groupsX * a.threadsX, height = a.groupsY * a.threadsY;
    const float* in = a.Records<const float>(0);
    float* out = a.Records<float>(1);
    int32_t* flag = a.Records<int32_t>(2);
    bool above = false;
    for (int tz = 0; tz < a.threadsZ; ++tz)
        for (int ty = 0; ty < a.threadsY; ++ty)
            for (int tx = 0; tx < a.threadsX; ++tx) {
                const int x = gx * a.threadsX + tx, y = gy * a.threadsY + ty, z = gz * a.threadsZ + tz;
                // Flattens the position with x running fastest, then y, then z. With one group of
                // 4 x 2 x 2 threads, the point (3, 1, 1) gives 3 + 4 * (1 + 2 * 1) = 15, the last
                // of 16 records.
                const int i = x + width * (y + height * z);
                // Record 0 has no left neighbour and reads itself, which keeps the index from
                // going below 0.
                const float v = in[i == 0 ? 0 : i - 1] * a.Float(0) + static_cast<float>(i + a.Int(0));
                out[i] = v;
                above = above || v > a.Float(1);
            }
    // Several groups may raise the flag at the same moment, and plain writes would be a data race.
    // Relaxed order is enough because the flag guards no other data and is read after the
    // dispatch.
    if (above) std::atomic_ref<int32_t>(flag[0]).store(1, std::memory_order_relaxed);
}

// Counts the runs of each group: a group run twice or never shows in its counter.
void CountRuns(const engine::KernelArgs& a, int gx, int, int) {
    // The counter is chosen by the x group alone, so dispatches of this kernel need one group
    // along y and z, or several groups would share a counter. The atomic add keeps a repeated run
    // visible even if both runs overlap.
    std::atomic_ref<int32_t>(a.Records<int32_t>(0)[gx]).fetch_add(1, std::memory_order_relaxed);
}

// The position in each list is the index that the kernels use: "in" is Records(0), "offset" is
// Int(0), "limit" is Float(1). The three numbers after the function are its threads per group, and
// the number beside a buffer name is the required stride, with 0 accepting any.
const bool g_set = engine::RegisterKernelSet(
    "Tests/Mix.compute",
    engine::KernelSetDesc{{{"Mix", &Mix, 4, 2, 2, {{"in", 4}, {"out", 4}, {"flag", 0}}},
                           {"CountRuns", &CountRuns, 1, 1, 1, {{"runs", 4}}}},
                          {"offset"},
                          {"scale", "limit"}});

class ComputeShaderTest : public testing_support::EngineTest {
protected:
    void TearDown() override {
        // The thread count is set through a static call and outlives the fixture, so it is put
        // back to 0 lest one test's choice carry over into the next.
        engine::BandWorkers::SetThreadCount(0);
        EngineTest::TearDown();
    }
};

TEST_F(ComputeShaderTest, KernelsBindingsAndParametersByName) {
    ASSERT_TRUE(g_set);
    EXPECT_FALSE(engine::RegisterKernelSet("Tests/Mix.compute", {}));  // the first set stays
    EXPECT_THROW(engine::ComputeShader("Tests/None.compute"), engine::Error);
    engine::ComputeShader cs("Tests/Mix.compute");
    EXPECT_EQ(cs.FindKernel("Mix"), 0);
    EXPECT_EQ(cs.FindKernel("mix"), -1);
    // A group of Mix spans 16 records while floats has 8. That does no harm, as each dispatch in
    // this test either throws or has zero groups.
    engine::ComputeBuffer floats(8, 4), wide(8, 8), flag(1, 4);
    EXPECT_THROW(cs.SetBuffer(0, "in", &wide), engine::Error);     // stride the kernel does not read
    EXPECT_THROW(cs.SetBuffer(0, "other", &floats), engine::Error);  // a name the kernel has not
    EXPECT_THROW(cs.SetBuffer(2, "in", &floats), engine::Error);     // no such kernel
    EXPECT_NO_THROW(cs.SetBuffer(0, "flag", &wide));                  // any stride
    cs.SetBuffer(0, "in", &floats);
    EXPECT_THROW(cs.Dispatch(0, 1, 1, 1), engine::Error);  // "out" unbound
    cs.SetBuffer(0, "out", &floats);
    EXPECT_THROW(cs.Dispatch(0, -1, 1, 1), engine::Error);
    // Zero groups is a valid request that runs nothing, unlike a negative count.
    EXPECT_NO_THROW(cs.Dispatch(0, 0, 1, 1));
    cs.SetInt("offset", 3);
    cs.SetFloat("scale", 0.5f);
    EXPECT_EQ(cs.GetInt("offset"), 3);
    EXPECT_EQ(cs.GetFloat("scale"), 0.5f);
    // Integer and float parameters are separate sets of names, so using a name with the wrong type
    // throws instead of converting.
    EXPECT_THROW(cs.SetInt("scale", 1), engine::Error);
    EXPECT_THROW(cs.GetFloat("offset"), engine::Error);
    floats.Release();
    EXPECT_FALSE(floats.IsValid());
    EXPECT_THROW(cs.SetBuffer(0, "in", &floats), engine::Error);
    EXPECT_THROW(cs.Dispatch(0, 1, 1, 1), engine::Error);  // a bound buffer was released since
    EXPECT_THROW(engine::ComputeBuffer(0, 4), engine::Error);
    EXPECT_THROW(engine::ComputeBuffer(4, -1), engine::Error);
    EXPECT_TRUE(engine::lua::Registry::Get().FindByPath("engine.ComputeShader"));
}

TEST_F(ComputeShaderTest, DataCopiesAreBoundedAndSynchronous) {
    engine::ComputeBuffer b(4, 4);
    const float in[4] = {1, 2, 3, 4};
    b.SetData(std::span<const float>(in));
    float out[4] = {};
    b.GetData(std::span<float>(out));
    EXPECT_EQ(out[3], 4.0f);
    // Five floats are 20 bytes against a capacity of 16. Both directions must refuse the copy
    // rather than cut it short.
    float big[5] = {};
    EXPECT_THROW(b.SetData(std::span<const float>(big)), engine::Error);
    EXPECT_THROW(b.GetData(std::span<float>(big)), engine::Error);
}

TEST_F(ComputeShaderTest, SharedBufferIsTheCallersMemory) {
    std::vector<float> mine(16, 1.0f);
    engine::ComputeBuffer shared(mine.data(), 16, 4);
    EXPECT_EQ(shared.Data(), reinterpret_cast<std::byte*>(mine.data()));
    EXPECT_EQ(shared.GetByteSize(), 64u);
    engine::ComputeBuffer in(16, 4), flag(1, 4);
    engine::ComputeShader cs("Tests/Mix.compute");
    cs.SetBuffer(0, "in", &in);
    cs.SetBuffer(0, "out", &shared);
    cs.SetBuffer(0, "flag", &flag);
    // Scale and offset are left unset and count as 0, so the input has no effect and each record
    // becomes its own index. The highest is 15, well under the limit of 100.
    cs.SetFloat("limit", 100);
    cs.Dispatch(0, 1, 1, 1);  // one group of 4 x 2 x 2 threads: out[i] = i
    EXPECT_EQ(mine[0], 0.0f);
    EXPECT_EQ(mine[15], 15.0f);
    // A copy shorter than the buffer replaces just the first records: 7 and 8 land in the caller's
    // vector, and the record at index 3 keeps its 3.
    const float data[2] = {7, 8};
    shared.SetData(std::span<const float>(data));
    EXPECT_EQ(mine[1], 8.0f);
    float back[4] = {};
    shared.GetData(std::span<float>(back));
    EXPECT_EQ(back[0], 7.0f);
    shared.GetData(mine.data(), 64);  // onto itself: nothing moves
    EXPECT_EQ(mine[3], 3.0f);
    float big[17] = {};
    EXPECT_THROW(shared.SetData(std::span<const float>(big)), engine::Error);
    shared.Release();
    EXPECT_FALSE(shared.IsValid());
    EXPECT_EQ(mine[0], 7.0f);  // the memory stays the caller's
    EXPECT_THROW(engine::ComputeBuffer(nullptr, 4, 4), engine::Error);
    EXPECT_THROW(engine::ComputeBuffer(mine.data(), 0, 4), engine::Error);
}

// Dispatches one right after the other, of any size, on any thread count: each group of each
// dispatch runs exactly once, even when a worker wakes only after the job it woke for is over.
TEST_F(ComputeShaderTest, BackToBackDispatchesRunEveryGroupOnce) {
    engine::ComputeShader cs("Tests/Mix.compute");
    const int kernel = cs.FindKernel("CountRuns");
    std::vector<int32_t> runs(64);
    // The buffer uses the vector's own memory, so counters are cleared and read without copies.
    // The vector must not be resized while it is bound.
    engine::ComputeBuffer buffer(runs.data(), 64, 4);
    cs.SetBuffer(kernel, "runs", &buffer);
    for (int threads : {2, 3, 8, 0}) {
        engine::BandWorkers::SetThreadCount(threads);
        for (int round = 0; round < 300; ++round) {
            // As 7 and 64 share no factor, 64 rounds in a row go through each size from 1 to 64.
            // Round 0 has 1 group, round 1 has 8, round 9 has 64 and round 10 drops to 7.
            const int groups = 1 + (round * 7) % 64;
            std::fill(runs.begin(), runs.end(), 0);
            cs.Dispatch(kernel, groups, 1, 1);
            // All 64 counters are checked, not just those in use, so a group left over from a
            // larger earlier dispatch would show as a count above 0.
            for (int g = 0; g < 64; ++g) ASSERT_EQ(runs[g], g < groups ? 1 : 0) << threads << " threads, round " << round;
        }
    }
}

// Every group runs once, whatever the thread count, and the result is the same.
TEST_F(ComputeShaderTest, DispatchResultDoesNotDependOnTheThreadCount) {
    const int gx = 5, gy = 3, gz = 2;
    // Groups times threads on each axis: 20 x 6 x 4 = 480 records.
    const int n = gx * 4 * gy * 2 * gz * 2;
    std::vector<float> input(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) input[static_cast<size_t>(i)] = static_cast<float>((i * 37) % 101) * 0.25f;
    std::vector<float> first;
    for (int threads : {1, 2, 3, 8}) {
        engine::BandWorkers::SetThreadCount(threads);
        engine::ComputeShader cs("Tests/Mix.compute");
        engine::ComputeBuffer in(n, 4), out(n, 4), flag(1, 4);
        in.SetData(std::span<const float>(input));
        cs.SetBuffer(0, "in", &in);
        cs.SetBuffer(0, "out", &out);
        cs.SetBuffer(0, "flag", &flag);
        cs.SetInt("offset", 7);
        cs.SetFloat("scale", 1.5f);
        // The limit is 478. The last record reads input 2.75 and gives 2.75 * 1.5 + 479 + 7 =
        // 490.125, which raises the flag.
        cs.SetFloat("limit", static_cast<float>(n) - 2.0f);  // only the last groups reach it
        cs.Dispatch(0, gx, gy, gz);
        std::vector<float> result(static_cast<size_t>(n));
        out.GetData(std::span<float>(result));
        int32_t raised = 0;
        flag.GetData(&raised, 4);
        EXPECT_EQ(raised, 1) << threads;
        // The inputs are multiples of 0.25 and the scale is 1.5, so these small results are exact
        // in a float and can be compared without a tolerance.
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(result[static_cast<size_t>(i)],
                      input[static_cast<size_t>(i == 0 ? 0 : i - 1)] * 1.5f + static_cast<float>(i + 7))
                << "thread count " << threads << ", record " << i;
        // The first pass, with one thread, becomes the reference for the other thread counts.
        if (first.empty()) first = result;
        EXPECT_EQ(result, first) << threads;
    }
}

TEST_F(ComputeShaderTest, BundleAssetNamesItsKernelSet) {
    engine::LogCapture log;
    // A compute asset's content is the name of a registered set. The newline after the good name
    // has to be trimmed for the lookup to match, and content of nothing but white space is an
    // error.
    const std::string bundle = testing_support::WriteBundle(
        "test/compute", {{"Assets/Mix.compute", "Tests/Mix.compute\n", engine::AssetType::ComputeShader},
                         {"Assets/Bad.compute", "Tests/Unknown.compute", engine::AssetType::ComputeShader},
                         {"Assets/Empty.compute", " \n", engine::AssetType::ComputeShader}});
    engine::AssetBundle* b = engine::AssetBundle::LoadFromMemory(bundle, "test/compute");
    ASSERT_NE(b, nullptr);
    auto* cs = dynamic_cast<engine::ComputeShader*>(b->LoadAsset("Assets/Mix.compute", engine::AssetType::ComputeShader));
    ASSERT_NE(cs, nullptr);
    EXPECT_EQ(cs->GetKernelSetName(), "Tests/Mix.compute");
    EXPECT_EQ(cs->FindKernel("Mix"), 0);
    EXPECT_EQ(b->LoadAsset("Assets/Bad.compute", engine::AssetType::ComputeShader), nullptr);
    EXPECT_TRUE(log.Contains("no kernel set named 'Tests/Unknown.compute'"));
    EXPECT_EQ(b->LoadAsset("Assets/Empty.compute", engine::AssetType::ComputeShader), nullptr);
    // One error for the unknown name and one for the blank asset; the good asset adds none.
    EXPECT_EQ(log.Count(engine::LogType::Error), 2u);
    b->Unload(true);
}

}  // namespace
