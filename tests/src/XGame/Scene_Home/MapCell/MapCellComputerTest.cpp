/*
 * Runs the warmth, fog and snow step of a 320 by 320 cell grid and compares it with a plain
 * reference, bit for bit where the two run side by side. The usual path is to fill Records(),
 * raise the flag with SetDataChange(true), call ExecuteVect(), then read the records and the
 * exported change lists. A cell's record sits at x + 320 * y, and a list entry is four ints:
 * record index, value, x, y. Some tests dispatch the kernels on buffers of their own, and one runs
 * the computer with no shader. The worker thread count is shared by the process, so the fixture
 * resets it after each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "XGame/Scene_Home/MapCell/MapCell.h"
#include "XGame/Scene_Home/MapCell/MapCellComputer.h"
#include "XGame/Scene_Home/MapCell/MapCellKernels.h"
#include "common/EngineFixture.h"
#include "common/MapCellReference.h"
#include "engine/compute/ComputeBuffer.h"
#include "engine/compute/ComputeShader.h"
#include "engine/core/LogCapture.h"
#include "engine/render/BandWorkers.h"

namespace {

using VIror::MapCellComputer;
using VIror::MCVect;
namespace ref = testing_support::mapcell_reference;
constexpr int N = VIror::MapCellGrid::Count;

// One snow class as the list stores it: the lowest warmth of the class, then its tile index as a
// float. {30, 4} is a class that starts at warmth 30 and draws tile 4. Some tests pass a single
// number to get a malformed entry.
std::shared_ptr<std::vector<float>> Entry(std::initializer_list<float> v) { return std::make_shared<std::vector<float>>(v); }

class MapCellComputerTest : public testing_support::EngineTest {
protected:
    // Declared before the computer, which works with a plain pointer to it. Members are destroyed
    // in reverse order, so the shader outlives the computer.
    std::unique_ptr<engine::ComputeShader> shader =
        std::make_unique<engine::ComputeShader>(VIror::MapCellKernels::KernelSetName);
    MapCellComputer computer;

    void SetUp() override {
        EngineTest::SetUp();
        computer.Init(shader.get());
    }
    void TearDown() override {
        // Cleared while the shader and the engine are still up; the base class takes the engine
        // down last.
        computer.Clear();
        // Undoes whatever count a test chose, so it doesn't carry over into the next one.
        engine::BandWorkers::SetThreadCount(0);
        EngineTest::TearDown();
    }
    // Every record a heat point at warmth 0, fog and snow marks settled: steps change only what a
    // test sets.
    void LockAll() {
        // The fields are elem, factor, bLock, bFog and sEnum. The records are written through a
        // reference, which the computer can't notice, so the change flag has to be raised by hand
        // afterwards.
        for (MCVect& r : computer.Records()) r = {0, 1, 1, -1, 0};
        computer.SetDataChange(true);
    }
    std::vector<int> Fog() const {
        std::vector<int> v;
        computer.ExportMapCellFog(v);
        return v;
    }
    std::vector<int> Snow() const {
        std::vector<int> v;
        computer.ExportMapCellSnow(v);
        return v;
    }
};

// A fixed seed makes a failure repeatable. The values go beyond tidy input: factors from -0.5 to
// 1.5, a bLock of 2 beside 0 and 1, fog marks of 2 and -2 as a step leaves them, and negative
// classes. The kernels therefore have to agree with the reference on leftover marks and odd
// factors as well.
std::vector<MCVect> RandomRecords(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> warmth(-30, 50), factor(-0.5f, 1.5f);
    const int fogs[] = {-2, -1, 0, 1, 2};
    const int classes[] = {-9999999, -3, -1, 0, 1, 2, 3, 9999999};
    std::vector<MCVect> out(N);
    for (MCVect& r : out) {
        r.elem = warmth(rng);
        r.factor = factor(rng);
        r.bLock = rng() % 7 == 0 ? 1 : (rng() % 11 == 0 ? 2 : 0);
        r.bFog = fogs[rng() % 5];
        r.sEnum = classes[rng() % 8];
    }
    return out;
}

TEST_F(MapCellComputerTest, KernelsEqualTheReferenceBitForBitOnAnyThreadCount) {
    auto& list = *computer.SnowEnumList();
    list = {Entry({30, 4}), Entry({12.5f, 5}), Entry({-3, 6}), Entry({-20, 7})};
    computer.UpdateMapCellFogRatio(9.25f);
    const std::vector<MCVect> start = RandomRecords(7);
    for (int threads : {1, 2, 3, 8}) {
        engine::BandWorkers::SetThreadCount(threads);
        // Each thread count starts again from the same records. Without this the second count
        // would go on from warmth already spread by the first, while its fresh reference starts at
        // the beginning.
        computer.Records() = start;
        computer.SetDataChange(true);
        ref::Buffers b;
        b.vectDst = start;
        b.fogLine = 9.25f;
        // The reference takes the nine thresholds ready made. Four classes fill the first four
        // places and the last one, -20, fills the other five, just as the computer pads its own
        // list.
        const float t[] = {30, 12.5f, -3, -20, -20, -20, -20, -20, -20};
        std::memcpy(b.snowEnum, t, sizeof(t));
        for (int step = 0; step < 3; ++step) {
            computer.ExecuteVect();
            ref::Step(b);
            // Comparing bytes catches a difference in the last bit of a float, which a tolerance
            // would hide. ASSERT stops at the first differing step, since the steps after it would
            // differ as well.
            ASSERT_EQ(std::memcmp(computer.Records().data(), b.vectDst.data(), N * sizeof(MCVect)), 0)
                << "thread count " << threads << ", step " << step;
            // The third weight doubles as the step's report: above zero means that warmth moved.
            EXPECT_EQ(computer.GetStillChangingFlag(), b.weightList[2] > 0);
            // The change lists hold every marked record once, in record order.
            std::vector<int> fog, snow;
            for (int i = 0; i < N; ++i) {
                const MCVect& r = b.vectDst[i];
                // A mark of 2 means the cell has just cleared and exports value 0; -2 means it has
                // just fogged and exports 1. Record 325 with mark -2 gives {325, 1, 5, 1}.
                if (r.bFog == 2 || r.bFog == -2) fog.insert(fog.end(), {i, r.bFog < 0 ? 1 : 0, i % 320, i / 320});
                // A class that has just changed is stored negated. Class 0 has no negative, so a
                // change to it is stored as -9999999, and SnowTileIndex(9999999) answers tile 0
                // for it.
                if (r.sEnum < 0) snow.insert(snow.end(), {i, computer.SnowTileIndex(-r.sEnum), i % 320, i / 320});
            }
            ASSERT_EQ(Fog(), fog) << "thread count " << threads << ", step " << step;
            ASSERT_EQ(Snow(), snow) << "thread count " << threads << ", step " << step;
        }
        // Warmth is still moving after three steps, so the comparisons above did not run on a grid
        // at rest.
        EXPECT_TRUE(computer.GetStillChangingFlag());
    }
}

// The three kernels dispatched one by one on buffers of their own (the computer runs the fused
// step) still equal the reference.
TEST_F(MapCellComputerTest, SeparateDispatchesEqualTheReference) {
    engine::ComputeShader cs(VIror::MapCellKernels::KernelSetName);
    const int h = cs.FindKernel("CSMainH"), v = cs.FindKernel("CSMainV"), fog = cs.FindKernel("CSMainFog");
    const int rec = static_cast<int>(sizeof(MCVect));
    engine::ComputeBuffer dst(N, rec), cache(N, rec), weights(3, 4), snowEnum(9, 4);
    for (int k : {h, v}) {
        cs.SetBuffer(k, "vectDst", &dst);
        cs.SetBuffer(k, "vectCache", &cache);
        cs.SetBuffer(k, "weightList", &weights);
    }
    cs.SetBuffer(fog, "vectDst", &dst);
    cs.SetBuffer(fog, "snowEnum", &snowEnum);
    // Both lengths are one less than the size of their buffer: 2 for three weights, 8 for nine
    // thresholds.
    cs.SetInt("wLen", 2);
    cs.SetInt("sLen", 8);
    // The reference below is not told a fog line, so this has to equal the value ref::Buffers
    // starts with.
    cs.SetFloat("fogLine", 15);
    const float t[] = {30, 12.5f, -3, -3, -3, -3, -3, -3, -3};
    snowEnum.SetData(t, sizeof(t));
    const std::vector<MCVect> start = RandomRecords(3);
    dst.SetData(start.data(), N * sizeof(MCVect));
    ref::Buffers b;
    b.vectDst = start;
    std::memcpy(b.snowEnum, t, sizeof(t));
    std::vector<MCVect> got(N);
    // Unlike the test above, the second thread count carries on from the records of the first.
    // Buffers and reference advance together, so four steps in a row are compared.
    for (int threads : {1, 3}) {
        engine::BandWorkers::SetThreadCount(threads);
        for (int step = 0; step < 2; ++step) {
            // The third value is put back to -1 before each step, so a positive value read
            // afterwards was raised by that step and not by an earlier one.
            float w[3] = {MapCellComputer::Weight0, MapCellComputer::Weight1, -1};
            weights.SetData(w, sizeof(w));
            // The order matters: both warmth passes come first, and the fog kernel then derives
            // fog and class from the warmth they leave.
            for (int k : {h, v, fog}) cs.Dispatch(k, 20, 20, 1);
            ref::Step(b);
            dst.GetData(got.data(), N * sizeof(MCVect));
            ASSERT_EQ(std::memcmp(got.data(), b.vectDst.data(), N * sizeof(MCVect)), 0) << threads << ", step " << step;
            weights.GetData(w, sizeof(w));
            EXPECT_EQ(w[2] > 0, b.weightList[2] > 0);
        }
    }
}

TEST_F(MapCellComputerTest, ChangeMarksBecomeListEntriesOnceAndSnowClearsAgain) {
    auto& list = *computer.SnowEnumList();
    list = {Entry({30, 5}), Entry({20, 6}), Entry({10, 9}), Entry({-100, 7.9f})};
    LockAll();
    auto& r = computer.Records();
    // The fog line stands at 15 and a class begins at its own threshold. Warmth 20 is above the
    // line and reaches 20, so the cell clears into class 1. Warmth 12 in record 11 stays fogged
    // and falls in class 2, between 10 and 20. Warmth -5 in record 13 reaches only -100, which is
    // class 3.
    r[5] = {20, 1, 1, -1, 0};      // clears: +2, fog value 0; class 1 (tile 6)
    r[7] = {0, 1, 1, 1, 3};        // fogs: -2, fog value 1; stays in class 3
    r[9] = {35, 1, 1, 1, 3};       // stays clear; class 3 -> class 0: snow clears (-9999999, tile 0)
    r[11] = {12, 1, 1, -1, 2};     // stays fogged, stays in class 2
    r[13] = {-5, 1, 1, -1, 9999999};  // no class -> class 3 (tile 7)
    computer.ExecuteVect();
    EXPECT_EQ(r[5].bFog, 2);
    EXPECT_EQ(r[7].bFog, -2);
    EXPECT_EQ(r[9].bFog, 1);
    EXPECT_EQ(r[11].bFog, -1);
    EXPECT_EQ(r[9].sEnum, -9999999);
    EXPECT_EQ(r[11].sEnum, 2);
    // Every other record (warmth 0, fogged, class 0) turned to class 3.
    std::vector<int> fog = Fog();
    EXPECT_EQ(fog, (std::vector<int>{5, 0, 5, 0, 7, 1, 7, 0}));
    std::vector<int> snow = Snow();
    ASSERT_EQ(snow.size(), 4u * (N - 2));  // all but 7 and 11, which kept their classes
    // Record 0 has warmth 0 and lands in class 3, whose tile number 7.9 is cut to 7, not rounded
    // to 8.
    EXPECT_EQ(std::vector<int>(snow.begin(), snow.begin() + 4), (std::vector<int>{0, 7, 0, 0}));
    // Walks the flat list four ints at a time and gives the tile of the entry for that record, or
    // -1 when the record isn't listed.
    auto entryOf = [&](int index) {
        for (size_t k = 0; k < snow.size(); k += 4)
            if (snow[k] == index) return snow[k + 1];
        return -1;
    };
    EXPECT_EQ(entryOf(5), 6);
    EXPECT_EQ(entryOf(9), 0);
    EXPECT_EQ(entryOf(11), -1);
    EXPECT_EQ(entryOf(13), 7);
    EXPECT_EQ(entryOf(7), -1);  // class 3 before and after
    // The next step finds nothing new: both lists end empty.
    computer.ExecuteVect();
    // Marks last for one step. A caller that steps twice without exporting in between loses the
    // changes of the first step.
    EXPECT_TRUE(Fog().empty());
    EXPECT_TRUE(Snow().empty());
    EXPECT_FALSE(computer.IsDataChange());  // locked records never move
}

TEST_F(MapCellComputerTest, ThresholdsRepeatTheLastClassAndNeverIndexPastTheList) {
    LockAll();
    computer.ExecuteVect();
    // An empty list fills all nine places with a threshold that no warmth reaches, so every record
    // ends without a class. That counts as the same state as class 0, hence no change mark.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(computer.GetSnowEnum()[i], 9999999.0f);
    EXPECT_EQ(computer.Records()[0].sEnum, 0);  // no classes: nothing changes from class 0

    auto& list = *computer.SnowEnumList();
    list = {Entry({20, 3}), Entry({10, 4}), Entry({5, 8})};
    auto& r = computer.Records();
    // The classes are tried from the top: 50 reaches 20 at once, 7 misses 20 and 10 but reaches 5,
    // and -9 reaches none.
    r[1] = {50, 1, 1, -1, 0};  // at or above every threshold: class 0
    r[2] = {7, 1, 1, -1, 0};   // class 2
    r[3] = {-9, 1, 1, -1, 0};  // below all: no class, the same state as class 0
    computer.SetDataChange(true);
    computer.ExecuteVect();
    const float expected[] = {20, 10, 5, 5, 5, 5, 5, 5, 5};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(computer.GetSnowEnum()[i], expected[i]) << i;
    EXPECT_EQ(r[1].sEnum, 0);
    EXPECT_EQ(r[2].sEnum, -2);
    EXPECT_EQ(r[3].sEnum, 0);
    // Places 3 to 8 only repeat the 5 of place 2. Warmth that misses place 2 misses them too, so a
    // class that is found always has an entry in the list of three.
    for (const MCVect& v : r) EXPECT_TRUE(v.sEnum == 0 || v.sEnum == 9999999 || std::abs(v.sEnum) < 3);
}

TEST_F(MapCellComputerTest, SnowTileIndexOfAClass) {
    engine::LogCapture log;
    auto& list = *computer.SnowEnumList();
    // The tile numbers test the conversion to int: 2.5 and 7.9 are cut, 1e20 and minus infinity
    // stop at the int limits, and not-a-number becomes 0. A bare cast of the last three would be
    // undefined. Entry 0 asks for tile 1, yet class 0 is expected to answer 0 whatever its entry
    // says.
    list = {Entry({40, 1}), Entry({30, 2.5f}), Entry({20}), Entry({25, 7.9f}), Entry({1, 1e20f}),
            Entry({1, -std::numeric_limits<float>::infinity()}), Entry({1, std::nanf("")}), nullptr};
    struct Case {
        int cls;
        int tile;
    } cases[] = {{0, 0}, {9999999, 0}, {1, 2}, {3, 7}, {4, INT_MAX}, {5, INT_MIN}, {6, 0}};
    for (const Case& c : cases) EXPECT_EQ(computer.SnowTileIndex(c.cls), c.tile) << c.cls;
    EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
    EXPECT_EQ(computer.SnowTileIndex(2), 0);   // one number only
    EXPECT_EQ(computer.SnowTileIndex(8), 0);   // outside the list
    EXPECT_EQ(computer.SnowTileIndex(7), 0);   // no entry
    EXPECT_EQ(computer.SnowTileIndex(-4), 0);
    // Four lookups failed, each for a reason of its own, and the log holds one line. A bad list
    // read for every changed cell would otherwise flood it.
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);  // one error, not one per lookup
    // A short entry gives its class the threshold that is never reached.
    list = {Entry({40, 1}), Entry({3})};
    LockAll();
    computer.ExecuteVect();
    // The lone 3 is not taken as a threshold. As the last entry it is also the one repeated up to
    // place 8.
    EXPECT_EQ(computer.GetSnowEnum()[1], 9999999.0f);
    EXPECT_EQ(computer.GetSnowEnum()[8], 9999999.0f);
}

TEST_F(MapCellComputerTest, ExportAllSnowListsEveryRecordAfterOneStep) {
    LockAll();
    auto& list = *computer.SnowEnumList();
    list = {Entry({100, 0}), Entry({-50, 6})};
    // N - 1 is 102399, the cell (319, 319). Warmth 200 reaches the first threshold, while the zero
    // warmth everywhere else reaches only -50, which is class 1 with tile 6.
    computer.Records()[N - 1].elem = 200;  // class 0: tile 0
    computer.ExecuteVect();
    computer.SetDataChange(false);  // a full refresh steps regardless of the flags
    // The number already in the list shows that the export appends. The caller has to empty the
    // vector if it wants the grid alone.
    std::vector<int> all = {42};
    computer.ExportAllMapCellSnow(all);
    // 102400 records of four ints, after the 42. The step inside the export finds no class
    // changed, yet each record is listed.
    ASSERT_EQ(all.size(), 1u + 409600u);
    EXPECT_EQ(std::vector<int>(all.begin() + 1, all.begin() + 5), (std::vector<int>{0, 6, 0, 0}));
    EXPECT_EQ(std::vector<int>(all.end() - 4, all.end()), (std::vector<int>{N - 1, 0, 319, 319}));
}

TEST_F(MapCellComputerTest, RecordsFollowCellsAndLockedCellsAreNeverExported) {
    VIror::MapCell hot(3, 4, 12, 0.5f);
    hot.bLockDegree = true;
    // Marks planted as if a step had just left them. Writing a cell's data may touch warmth,
    // factor and lock only, or a change not yet exported would vanish.
    computer.Records()[3 + 320 * 4].bFog = -2;
    computer.Records()[3 + 320 * 4].sEnum = -5;
    computer.UpdateMapCellData(3, 4, hot);
    const MCVect& r = computer.Records()[3 + 320 * 4];
    EXPECT_EQ(r.elem, 12.0f);
    EXPECT_EQ(r.factor, 0.5f);
    EXPECT_EQ(r.bLock, 1);
    EXPECT_EQ(r.bFog, -2);
    EXPECT_EQ(r.sEnum, -5);
    // The check has to be on x, not on the index: 320 + 320 * 0 lies within the records but
    // belongs to cell (0, 1).
    computer.UpdateMapCellData(320, 0, hot);  // outside: nothing
    computer.UpdateMapCellFactor(3, 4, 0.25f);
    EXPECT_EQ(r.factor, 0.25f);
    EXPECT_EQ(r.elem, 12.0f);

    std::vector<std::shared_ptr<VIror::MapCell>> grid(N);
    for (int i = 0; i < N; ++i) grid[i] = std::make_shared<VIror::MapCell>(i % 320, i / 320, 0, 1);
    // A heat point's warmth is set by its owner, so the copy-back must leave the cell's 99 alone
    // even though its record holds 12.
    grid[3 + 320 * 4]->bLockDegree = true;
    grid[3 + 320 * 4]->degree = 99;
    computer.Records()[10].elem = 4.5f;
    computer.ExportMapCellData(grid);
    EXPECT_EQ(grid[10]->degree, 4.5f);
    EXPECT_EQ(grid[3 + 320 * 4]->degree, 99.0f);
}

TEST_F(MapCellComputerTest, FactorsAreClampedSoWarmthCannotRunAway) {
    for (MCVect& r : computer.Records()) r = {0, 1e6f, 0, 1, 0};
    // A heat point of 10 at cell (160, 160) is the hottest source on the grid, so nothing may end
    // above it. The 0.001 in the check leaves room for rounding.
    computer.Records()[160 + 320 * 160] = {10, 1e6f, 1, 1, 0};
    // A factor that is not a number would turn this cell's warmth into the same, and the
    // neighbours would take it over step by step unless it is replaced.
    computer.Records()[5] = {4, std::nanf(""), 0, 1, 0};
    computer.SetDataChange(true);
    for (int i = 0; i < 40; ++i) computer.ExecuteVect();
    for (const MCVect& r : computer.Records()) {
        ASSERT_TRUE(std::isfinite(r.elem));
        ASSERT_LE(r.elem, 10.001f);
    }
    // Guards against a clamp that keeps warmth bounded by stopping the spread altogether.
    EXPECT_GT(computer.Records()[161 + 320 * 160].elem, 0.1f);
}

// The band kernels are reachable by anyone holding the shader: counts and marks they did not make
// themselves, or buffers too small for the dispatch, give wrong lists at worst, never a read or a
// write outside the buffers (the sanitizers watch the exact-sized buffers).
TEST_F(MapCellComputerTest, BandKernelsDispatchedByHandStayInsideTheirBuffers) {
    engine::ComputeShader cs(VIror::MapCellKernels::KernelSetName);
    const int step = cs.FindKernel("CSMainStep"), join = cs.FindKernel("CSMainJoin");
    // Each band covers StepRows full rows. The buffers hold exactly two bands, except `small`,
    // which is one record short.
    const int bands = 2, records = 320 * VIror::MapCellKernels::StepRows * bands;
    engine::ComputeBuffer dst(records, static_cast<int>(sizeof(MCVect))), weights(2, 4), snowEnum(9, 4), edge(2 * 320 * bands, 4),
        marks(records, 2), counts(3 * bands, 4), tiles(9, 4), fog(records, 8), snow(records, 8), small(records - 1, 2);
    // These four are bound to both kernels, because the join reads what the step left in them.
    for (auto [name, buffer] : {std::pair{"vectDst", &dst}, {"edgeWarmth", &edge}, {"changeMarks", &marks}, {"bandCounts", &counts}}) {
        cs.SetBuffer(step, name, buffer);
        cs.SetBuffer(join, name, buffer);
    }
    cs.SetBuffer(step, "weightList", &weights);
    cs.SetBuffer(step, "snowEnum", &snowEnum);
    cs.SetBuffer(join, "snowTiles", &tiles);
    cs.SetBuffer(join, "fogChanges", &fog);
    cs.SetBuffer(join, "snowChanges", &snow);
    cs.SetInt("sLen", 8);
    // Apart from 0 the table holds only 11 to 18, so any other tile in the output must have been
    // read from somewhere else.
    const int32_t tileIndex[9] = {0, 11, 12, 13, 14, 15, 16, 17, 18};
    tiles.SetData(tileIndex, sizeof(tileIndex));
    std::vector<int8_t> garbage(2 * static_cast<size_t>(records));
    // 37 is odd, so the bytes run through all 256 values before they repeat, and marks of every
    // kind turn up.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<int8_t>(i * 37 + 5);
    // Per-band counts that the step would not have produced: far too large, negative, and zero
    // beside marks that are not empty.
    const int32_t countsTable[][3 * bands] = {
        {INT_MAX, INT_MAX, 1, INT_MAX, INT_MAX, 1}, {INT_MIN, -1, 0, 5000, 7, 0}, {0, 0, 0, 0, 0, 0}};
    for (const auto& c : countsTable) {
        marks.SetData(garbage.data(), garbage.size());
        counts.SetData(c, sizeof(c));
        cs.Dispatch(join, 1, bands, 1);
        std::vector<VIror::ChangedMCSnow> got(records);
        snow.GetData(got.data(), got.size() * sizeof(got[0]));
        for (const auto& e : got) ASSERT_TRUE(e.snowTileIndex == 0 || (e.snowTileIndex >= 11 && e.snowTileIndex <= 18));
    }
    // More bands than the buffers hold, or marks too short for the bands: nothing runs.
    const std::vector<VIror::ChangedMCFog> untouched(records, VIror::ChangedMCFog{-7, -7});
    // With -7 in every entry, a single entry written by one of the three dispatches below would
    // show.
    fog.SetData(untouched.data(), untouched.size() * sizeof(untouched[0]));
    cs.Dispatch(step, 1, bands + 1, 1);
    cs.Dispatch(join, 1, bands + 1, 1);
    cs.SetBuffer(join, "changeMarks", &small);
    cs.Dispatch(join, 1, bands, 1);
    std::vector<VIror::ChangedMCFog> got(records);
    fog.GetData(got.data(), got.size() * sizeof(got[0]));
    for (const auto& e : got) ASSERT_EQ(e.index, -7);
}

class MapCellComputerNoShader : public testing_support::EngineTest {};

TEST_F(MapCellComputerNoShader, EditsAndExportsWorkOnTheCpuCopyAndStepsDoNothing) {
    engine::LogCapture log;
    MapCellComputer computer;
    // A null shader is reported but doesn't stop the setup: the records are still allocated.
    computer.Init(nullptr);
    EXPECT_TRUE(log.Contains("Failed to load compute shader at path: Assets/Art/Shader/MapCellComputer.compute"));
    ASSERT_EQ(computer.Records().size(), static_cast<size_t>(N));
    VIror::MapCell cell(0, 0, 5, 1);
    // The cell calls itself (0, 0), but the position passed to the update decides, so record 1
    // receives the warmth.
    computer.UpdateMapCellData(1, 0, cell);
    computer.ExecuteVect();
    EXPECT_EQ(computer.Records()[1].elem, 5.0f);
    EXPECT_EQ(computer.Records()[0].bFog, 1);  // no step ran
    // Only a step lowers the flag, so without a shader it stays up.
    EXPECT_TRUE(computer.IsDataChange());
    std::vector<int> out;
    computer.ExportMapCellFog(out);
    computer.ExportMapCellSnow(out);
    EXPECT_TRUE(out.empty());
    computer.ExportAllMapCellSnow(out);
    EXPECT_EQ(out.size(), 409600u);
    computer.Clear();
    // No check follows. The test is that both calls return quietly once the computer has been
    // cleared.
    computer.ExecuteVect();
    computer.UpdateMapCellData(1, 0, cell);
}

}  // namespace
