/*
 * Checks the grid path finder: the cells it returns, the budgets that stop it, and the order in
 * which it asks for weights. A table of small grids gives exact answers, and random grids are run
 * through both the finder and a plain reference implementation that must agree on every result,
 * path and weight call. A search goes in a set order: load a layer, set parameters, call Find,
 * continue with FindNext while the budget is spent, then fetch the path. The finders share their
 * search storage, so a new search on one ends the paths of the others, and several tests pin down
 * exactly that.
 */
#include "VIror/Core/AStart/AstartFinder.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <string>

#include "common/AStart/ReferenceAstartFinder.h"

using engine::Vector3Int;
using testing_support::ReferenceAstartFinder;
using VIror::AstartParam, VIror::ByteArray;
using Path = std::vector<Vector3Int>;

namespace {

// The answer when the step budget ran out before the search was decided; FindNext may then
// continue. Zero means there is no path, and any other result is the number of cells in the path,
// start and goal included.
constexpr uint32_t Spent = 0xFFFFFFFFu;

// A grid whose layer holds each cell's weight index; weights[byte] is the cell weight. Records
// every weight call.
struct Grid {
    int width, height;
    ByteArray layer;
    // Entry 0 is weight 0, so the zero-filled layer starts out as free cells.
    std::vector<int> weights{0};
    // Grows across all searches that use this grid; tests that compare calls clear it between
    // runs.
    std::vector<int> calls;

    Grid(int w, int h) : width(w), height(h), layer(std::make_shared<std::vector<uint8_t>>(size_t(w) * size_t(h), 0)) {}
    // (x, y, weight) per weighted cell.
    Grid(int w, int h, const std::vector<std::array<int, 3>>& cellWeights) : Grid(w, h) {
        for (const auto& c : cellWeights) Set(c[0], c[1], c[2]);
    }
    // Gives cell (x, y) the weight `weight`.
    void Set(int x, int y, int weight) {
        // Each call adds a new weight and stores its index in a byte, so a grid can take at most
        // 255 calls before the index wraps.
        weights.push_back(weight);
        (*layer)[size_t(x + y * width)] = uint8_t(weights.size() - 1);
    }
    // The weight function captures this Grid by pointer, so the Grid has to outlive the finder's
    // searches and must not be moved.
    std::shared_ptr<AstartParam> Param(int dirNum, bool checkBlock = true) {
        auto p = std::make_shared<AstartParam>();
        p->DirNum = dirNum;
        p->CheckBlock = checkBlock;
        p->WeightFunc = [this](const ByteArray& data, int index) {
            calls.push_back(index);
            return weights[(*data)[size_t(index)]];
        };
        return p;
    }
};

// Loads the grid into the finder with parameters of its own.
template <class Finder>
void Attach(Finder& finder, Grid& grid, int dirNum, bool checkBlock) {
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller would
    // carry on without a grid.
    ASSERT_TRUE(finder.LoadData(grid.width, grid.height, grid.layer));
    finder.SetAstartParam(grid.Param(dirNum, checkBlock));
}

// For searches that must have succeeded. Tests that expect no path call GetPointList themselves
// and check for false.
Path PathOf(const VIror::AstartFinder& finder) {
    Path p;
    EXPECT_TRUE(finder.GetPointList(p));
    return p;
}

}  // namespace

// ---- results of Find for the cases that decide success, failure and the budgets ----

struct FindCase {
    const char* name;
    int width, height;
    std::vector<std::array<int, 3>> weights;  // (x, y, weight)
    int dirNum;
    bool checkBlock;
    Vector3Int from, to;
    // Counts the nodes taken after the start: the corridor of 5 cells needs 4, and with 3 the
    // answer is Spent.
    int maxStep;
    uint32_t expected;  // 0 with a path: the path's length
    Path path;          // when given, the path that must come out
};

// Two rules explain most rows. The budget is tested before an empty open list is noticed, so an
// isolated start gives Spent with budget 0 but 0 with budget 10. With blocking off, a negative
// weight costs its absolute value on top of 5 for a straight step: crossing -7 costs 5 + 7 + 5 =
// 17 against a detour of 20 and wins, while -20 costs 30 and loses. A direction count of 5 offers
// no neighbours, so only a start that is also the goal succeeds.
const FindCase FindCases[] = {
    {"StartIsGoal", 3, 3, {}, 8, true, {1, 1}, {1, 1}, 10, 1, {}},
    {"StartIsGoalBlocked", 3, 3, {{1, 1, -1}}, 8, true, {1, 1}, {1, 1}, 10, 0, {}},
    {"StartBlocked", 3, 3, {{0, 0, -3}}, 4, true, {0, 0}, {2, 2}, 10, 0, {}},
    {"NegativeBudgetStartIsGoal", 3, 3, {}, 8, true, {1, 1}, {1, 1}, -1, Spent, {}},
    {"ZeroBudget", 3, 3, {}, 4, true, {0, 0}, {2, 2}, 0, Spent, {}},
    {"ZeroBudgetIsolatedStart", 3, 3, {{0, 1, -1}, {1, 0, -1}}, 4, true, {0, 0}, {2, 2}, 0, Spent, {}},
    {"IsolatedStartExhausted", 3, 3, {{0, 1, -1}, {1, 0, -1}}, 4, true, {0, 0}, {2, 2}, 10, 0, {}},
    {"BudgetOneShortOfGoal", 5, 1, {}, 4, true, {0, 0}, {4, 0}, 3, Spent, {}},
    {"BudgetJustEnough", 5, 1, {}, 4, true, {0, 0}, {4, 0}, 4, 5, {}},
    {"BlockedGoal", 4, 4, {{3, 3, -1}}, 8, true, {0, 0}, {3, 3}, 1000, 0, {}},
    {"BlockedGoalBudgetFirst", 4, 4, {{3, 3, -1}}, 8, true, {0, 0}, {3, 3}, 2, Spent, {}},
    {"DirNum5SameCell", 3, 3, {}, 5, true, {2, 2}, {2, 2}, 10, 1, {}},
    {"DirNum5OtherCell", 3, 3, {}, 5, true, {0, 0}, {1, 0}, 10, 0, {}},
    {"RowAndColumnZero", 3, 3, {}, 4, true, {0, 2}, {2, 0}, 10, 5, {}},
    {"GoalAtWidth", 3, 3, {}, 4, true, {0, 0}, {3, 0}, 10, 0, {}},
    {"GoalAtHeight", 3, 3, {}, 4, true, {0, 0}, {0, 3}, 10, 0, {}},
    {"StartNegative", 3, 3, {}, 4, true, {-1, 0}, {0, 0}, 10, 0, {}},
    {"NegativeWeightEnteredWithoutBlocking", 3, 1, {{1, 0, -7}}, 4, false, {0, 0}, {2, 0}, 10, 3, {}},
    {"NegativeWeightBlocksCorridor", 3, 1, {{1, 0, -7}}, 4, true, {0, 0}, {2, 0}, 10, 0, {}},
    {"MinWeightEnteredWithoutBlocking", 3, 1, {{1, 0, INT_MIN}}, 8, false, {0, 0}, {2, 0}, 10, 3, {}},
    // Golden paths: which of several equal paths comes out. Among equal f the most recently
    // offered node goes first, so the last direction offered (y + 1) leads.
    {"Straight4UpFirst", 3, 3, {}, 4, true, {0, 0}, {2, 2}, 1000, 0, {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}},
    {"Straight4LeftFirst", 3, 3, {}, 4, true, {2, 2}, {0, 0}, 1000, 0, {{2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}},
    {"Diagonal8", 3, 3, {}, 8, true, {0, 0}, {2, 2}, 1000, 0, {{0, 0}, {1, 1}, {2, 2}}},
    {"DiagonalBeforeStraight8", 3, 2, {}, 8, true, {0, 0}, {2, 1}, 1000, 0, {{0, 0}, {1, 1}, {2, 1}}},
    // Entering the middle costs 5 + 7 against a detour of 20 in all.
    {"CheapNegativeCrossedWithoutBlocking", 3, 3, {{1, 1, -7}}, 4, false, {0, 1}, {2, 1}, 1000, 0,
     {{0, 1}, {1, 1, -7}, {2, 1}}},
    {"DearNegativeAvoidedWithoutBlocking", 3, 3, {{1, 1, -20}}, 4, false, {0, 1}, {2, 1}, 1000, 0,
     {{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}}},
    // A cost of 5 + 2^31 must not wrap below the detour.
    {"MinWeightNeverWraps", 3, 3, {{1, 1, INT_MIN}}, 4, false, {0, 1}, {2, 1}, 1000, 0,
     {{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}}},
    {"MaxWeightsAddUp", 4, 1, {{1, 0, INT_MAX}, {2, 0, INT_MIN}}, 4, false, {0, 0}, {3, 0}, 1000, 0,
     {{0, 0}, {1, 0, INT_MAX}, {2, 0, INT_MIN}, {3, 0}}},
};

TEST(AstartFinder, AnswersEachCaseOfTheTable) {
    for (const FindCase& c : FindCases) {
        SCOPED_TRACE(c.name);
        Grid grid(c.width, c.height, c.weights);
        VIror::AstartFinder finder;
        Attach(finder, grid, c.dirNum, c.checkBlock);
        // A row with a path leaves its expected field at 0, and the length of the path is used in
        // its place.
        const uint32_t expected = c.path.empty() ? c.expected : uint32_t(c.path.size());
        EXPECT_EQ(finder.Find(c.from, c.to, c.maxStep), expected);
        if (!c.path.empty()) {
            EXPECT_EQ(PathOf(finder), c.path);
        }

        ReferenceAstartFinder reference;  // the oracle agrees on every case of the table
        Attach(reference, grid, c.dirNum, c.checkBlock);
        EXPECT_EQ(reference.Find(c.from, c.to, c.maxStep), expected);
    }
}

TEST(AstartFinder, AsksEachWeightOnceWhileTheCellIsOpen) {
    Grid grid(3, 3);
    VIror::AstartFinder finder;
    Attach(finder, grid, 4, true);
    // Cells 2 and 5 are missing from the calls: the search runs up the left column and along the
    // last row, and never offers them.
    ASSERT_EQ(finder.Find({0, 0}, {2, 2}, 100), 5u);
    // The start, then each neighbour the first time it is offered; (1, 1) is offered twice.
    EXPECT_EQ(grid.calls, (std::vector<int>{0, 1, 3, 4, 6, 7, 8}));
}

TEST(AstartFinder, AsksABlockedCellAgainAtEveryOffer) {
    // A blocked cell is not kept as a node, so nothing remembers its weight and each offer asks
    // again. The route of 5 cells goes around it through the second row.
    Grid grid(3, 2, {{1, 0, -1}});
    VIror::AstartFinder finder;
    Attach(finder, grid, 4, true);
    ASSERT_EQ(finder.Find({0, 0}, {2, 0}, 100), 5u);
    EXPECT_EQ(std::count(grid.calls.begin(), grid.calls.end(), 1), 2);  // from (0, 0) and from (1, 1)
}

TEST(AstartFinder, OffersHexNeighboursInTableOrder) {
    struct Case {
        bool hexYSwap;
        std::vector<Vector3Int> neighbours;
    };
    // The start (2, 1) lies in an odd row. Without the swap its neighbours in the rows above and
    // below have x 2 and 3; with it they have x 1 and 2. The order matters because among equal
    // costs the node offered last goes first.
    const Case cases[] = {
        {false, {{3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 1}, {2, 2}}},
        {true, {{2, 2}, {3, 1}, {2, 0}, {1, 0}, {1, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        Grid grid(5, 5);
        VIror::AstartFinder finder;
        ASSERT_TRUE(finder.LoadData(5, 5, grid.layer));
        auto param = grid.Param(6);
        param->HexYSwap = c.hexYSwap;
        finder.SetAstartParam(param);
        EXPECT_EQ(finder.Find({2, 1}, {4, 4}, 0), Spent);  // expands the start only
        std::vector<Vector3Int> asked;
        // The first call is the start's own weight, so it is left out; index % 5 and index / 5
        // give x and y.
        for (size_t i = 1; i < grid.calls.size(); ++i) asked.emplace_back(grid.calls[i] % 5, grid.calls[i] / 5);
        EXPECT_EQ(asked, c.neighbours) << "HexYSwap " << c.hexYSwap;
    }
}

TEST(AstartFinder, FindNextContinuesWithANewBudget) {
    Grid grid(12, 12);
    // The wall covers rows 0 to 9 of column 6 and leaves only rows 10 and 11 open, which makes the
    // search long enough to be interrupted many times.
    for (int y = 0; y < 10; ++y) grid.Set(6, y, -1);  // a wall to walk around
    VIror::AstartFinder whole, stepped;
    ASSERT_TRUE(whole.LoadData(12, 12, grid.layer));
    ASSERT_TRUE(stepped.LoadData(12, 12, grid.layer));
    whole.SetAstartParam(grid.Param(8));
    const uint32_t length = whole.Find({0, 0}, {11, 0}, 10000);
    ASSERT_NE(length, 0u);
    ASSERT_NE(length, Spent);
    // Copied before the second finder starts, since its search would end this path.
    const Path expected = PathOf(whole);
    const std::vector<int> expectedCalls = grid.calls;

    // Both finders use the same grid; clearing the record leaves only the calls of the stepped run
    // for the comparison.
    grid.calls.clear();
    stepped.SetAstartParam(grid.Param(8));
    uint32_t result = stepped.Find({0, 0}, {11, 0}, 3);
    int calls = 1;
    // The cap on calls keeps a continuation that makes no progress from looping forever.
    while (result == Spent && calls < 1000) {
        result = stepped.FindNext(3);
        ++calls;
    }
    // Guards the test itself: if the goal were found in a few rounds, hardly any continuation
    // would have been checked.
    EXPECT_GT(calls, 5);
    EXPECT_EQ(result, length);
    EXPECT_EQ(PathOf(stepped), expected);
    // Equal calls in equal order show that a pause neither repeats nor skips any work.
    EXPECT_EQ(grid.calls, expectedCalls);
    // The goal stays taken: asking again answers the same path.
    EXPECT_EQ(stepped.FindNext(0), length);
    EXPECT_EQ(PathOf(stepped), expected);
}

TEST(AstartFinder, StopsAtTheNodeBudget) {
    // Every cell is cheap except a ring of dear cells around the goal corner, so the search floods
    // the whole cheap side before it pays for the ring. Up to 89,990 nodes that flood fits.
    auto run = [](int size, uint32_t& result, size_t& calls) {
        Grid grid(size, size);
        for (int y = size - 3; y < size; ++y)
            for (int x = size - 3; x < size; ++x)
                if (x == size - 3 || y == size - 3) grid.Set(x, y, 1000000);
        VIror::AstartFinder finder;
        ASSERT_TRUE(finder.LoadData(size, size, grid.layer));
        finder.SetAstartParam(grid.Param(4));
        // The step budget is far above the number of cells, so it can't be what ends the search.
        // In the large grid the node budget does, and that is reported as 0, not as Spent.
        result = finder.Find({0, 0}, {size - 1, size - 1}, 1000000);
        calls = grid.calls.size();
        // A continuation after the stop never grows the store and never crashes.
        for (int i = 0; i < 3 && result == 0; ++i) EXPECT_EQ(finder.FindNext(1000), 0u);
    };
    uint32_t result = 0;
    size_t calls = 0;
    run(290, result, calls);  // 84,100 cells
    EXPECT_NE(result, 0u);
    EXPECT_NE(result, Spent);
    run(320, result, calls);  // 102,400 cells
    EXPECT_EQ(result, 0u);
    // No cell is blocked here, so the number of weight calls follows the number of stored nodes.
    // The two limits hold it just below 90,000: the search must neither stop early nor grow past
    // its store.
    EXPECT_GE(calls, size_t(89989));
    EXPECT_LT(calls, size_t(90000));
}

// ---- state across searches and finders ----

TEST(AstartFinder, ASecondSearchReplacesThePath) {
    // A new search drops the old path whether it succeeds, fails or is refused for a goal outside
    // the grid. Otherwise a caller that ignored the result would walk a path belonging to an
    // earlier request.
    Grid grid(4, 4, {{3, 3, -1}});
    VIror::AstartFinder finder;
    Attach(finder, grid, 8, true);
    ASSERT_EQ(finder.Find({0, 0}, {2, 0}, 100), 3u);
    ASSERT_EQ(finder.Find({0, 0}, {0, 1}, 100), 2u);
    EXPECT_EQ(PathOf(finder), (Path{{0, 0}, {0, 1}}));
    EXPECT_EQ(finder.Find({0, 0}, {3, 3}, 100), 0u);  // blocked goal
    Path p;
    EXPECT_FALSE(finder.GetPointList(p));
    ASSERT_EQ(finder.Find({0, 0}, {1, 0}, 100), 2u);
    EXPECT_EQ(finder.Find({0, 0}, {9, 9}, 100), 0u);  // outside: no search, but the old path is gone
    EXPECT_FALSE(finder.GetPointList(p));
    EXPECT_TRUE(p.empty());
}

TEST(AstartFinder, AppendsWithoutDisturbingEarlierEntries) {
    Grid grid(3, 3, {{1, 2, 9}});
    VIror::AstartFinder finder;
    Attach(finder, grid, 4, true);
    ASSERT_EQ(finder.Find({1, 2}, {1, 1}, 100), 2u);
    Path list{{7, 7, 7}, {8, 8, 8}};
    ASSERT_TRUE(finder.GetPointList(list));
    // The start is part of the path and carries its own weight 9 in z, just like any other cell.
    EXPECT_EQ(list, (Path{{7, 7, 7}, {8, 8, 8}, {1, 2, 9}, {1, 1, 0}}));
}

TEST(AstartFinder, APathEndsWhenAnotherFinderSearches) {
    Grid grid(8, 8);
    VIror::AstartFinder first, second;
    ASSERT_TRUE(first.LoadData(8, 8, grid.layer));
    ASSERT_TRUE(second.LoadData(8, 8, grid.layer));
    // The budget of 2 pauses this search with nodes still open, so that the second finder's search
    // can take the shared storage away from it.
    ASSERT_EQ(first.Find({0, 0}, {0, 5}, 2), Spent);
    ASSERT_EQ(second.Find({0, 0}, {3, 0}, 100), 4u);
    EXPECT_EQ(first.FindNext(100), 0u);  // its open list is gone
    ASSERT_EQ(first.Find({0, 0}, {0, 2}, 100), 3u);
    ASSERT_EQ(second.Find({7, 7}, {7, 6}, 100), 2u);
    Path p;
    // A finished path is lost in the same way as a paused one, so a caller has to copy its path
    // out before any other finder searches.
    EXPECT_FALSE(first.GetPointList(p));
    EXPECT_TRUE(p.empty());
    EXPECT_EQ(PathOf(second), (Path{{7, 7}, {7, 6}}));
}

TEST(AstartFinder, RefusesASearchFromInsideAWeightFunction) {
    Grid grid(4, 4);
    VIror::AstartFinder outer, inner;
    ASSERT_TRUE(outer.LoadData(4, 4, grid.layer));
    ASSERT_TRUE(inner.LoadData(4, 4, grid.layer));
    std::vector<uint32_t> innerResults;
    bool innerLoad = true;
    auto param = std::make_shared<AstartParam>();
    param->DirNum = 4;
    param->WeightFunc = [&](const ByteArray&, int) {
        // Called while the outer search is running. A nested Find on another finder would
        // overwrite the shared storage, FindNext on the same one would re-enter it, and LoadData
        // would swap the grid under it, so all three must be refused.
        innerResults.push_back(inner.Find({0, 0}, {1, 0}, 10));
        innerResults.push_back(outer.FindNext(10));
        innerLoad = innerLoad && outer.LoadData(4, 4, grid.layer);
        return 0;
    };
    outer.SetAstartParam(param);
    ASSERT_EQ(outer.Find({0, 0}, {3, 0}, 100), 4u);
    // Each also holds for an empty list. That innerLoad has turned false shows the weight function
    // did run.
    EXPECT_THAT(innerResults, ::testing::Each(0u));
    EXPECT_FALSE(innerLoad);
    EXPECT_EQ(PathOf(outer), (Path{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST(AstartFinder, LoadDataRefusesLayersThatDoNotFit) {
    struct Case {
        const char* name;
        int width, height;
        size_t bytes;
        bool expected;
    };
    // The refused rows include sizes that a plain product would let through: -4 * -3 is 12, which
    // matches the 12 bytes, and 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. A layer longer
    // than needed is accepted.
    const Case cases[] = {
        {"Fits", 4, 3, 12, true},
        {"Longer", 4, 3, 20, true},
        {"Empty", 0, 0, 0, true},
        {"Short", 4, 3, 11, false},
        {"NegativeWidth", -4, 3, 12, false},
        {"BothNegative", -4, -3, 12, false},
        {"ProductOverflows", 65536, 65536, 16, false},
    };
    for (const Case& c : cases) {
        VIror::AstartFinder finder;
        EXPECT_EQ(finder.LoadData(c.width, c.height, std::make_shared<std::vector<uint8_t>>(c.bytes)), c.expected)
            << c.name;
        // With no parameters set, diagonal steps are allowed, so (0, 0) to (1, 1) is a path of 2
        // cells. The empty 0 x 0 grid loads but contains no cell to start from.
        EXPECT_EQ(finder.Find({0, 0}, {1, 1}, 10), c.expected && c.width > 1 && c.height > 1 ? 2u : 0u) << c.name;
    }
    VIror::AstartFinder finder;
    EXPECT_FALSE(finder.LoadData(2, 2, nullptr));
    EXPECT_EQ(finder.Find({0, 0}, {0, 0}, 10), 0u);
    // A refused layer also drops the grid loaded before.
    ASSERT_TRUE(finder.LoadData(2, 2, std::make_shared<std::vector<uint8_t>>(4)));
    // Falling back to the old grid would hide the failed load from the caller, so even a search on
    // its first cell must find nothing.
    EXPECT_FALSE(finder.LoadData(2, 2, std::make_shared<std::vector<uint8_t>>(3)));
    EXPECT_EQ(finder.Find({0, 0}, {0, 0}, 10), 0u);
}

TEST(AstartFinder, SeesEditsOfTheSharedLayer) {
    Grid grid(3, 1);
    VIror::AstartFinder finder;
    Attach(finder, grid, 4, true);
    ASSERT_EQ(finder.Find({0, 0}, {2, 0}, 10), 3u);
    // No new load follows, so the finder must read the layer afresh in each search and keep no
    // copy or cached weights.
    grid.Set(1, 0, -1);  // written through another holder of the same array
    EXPECT_EQ(finder.Find({0, 0}, {2, 0}, 10), 0u);
}

// Parameters are optional: with none set, diagonals are used and no cell has a weight, so z is 0
// throughout.
TEST(AstartFinder, WithoutParametersSearchesEightDirectionsUnweighted) {
    auto layer = std::make_shared<std::vector<uint8_t>>(9, 0);
    VIror::AstartFinder finder;
    ASSERT_TRUE(finder.LoadData(3, 3, layer));
    ASSERT_EQ(finder.Find({0, 0}, {2, 2}, 10), 3u);
    EXPECT_EQ(PathOf(finder), (Path{{0, 0}, {1, 1}, {2, 2}}));
}

// ---- the differential test against the plain reference ----

namespace {

struct RandomCase {
    int width, height;
    std::vector<uint8_t> cells;
    // Cell bytes index this list, so every byte in the layer must be below its size.
    std::vector<int> weights;  // by byte value
    int dirNum;
    bool checkBlock, hexYSwap, hasWeightFunc;
    Vector3Int from, to;
    int maxStep;
    std::vector<int> nextSteps;  // budgets of the FindNext calls that follow
};

// Builds one case from the generator alone, so a seed and a case number bring it back in the same
// build. Adding or moving a pick changes all later cases of that seed. Standard libraries may map
// the generator's output differently, but both finders always get the same case.
RandomCase MakeCase(std::mt19937& rng) {
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    RandomCase c;
    // About one case in ten is large; the small grids, down to 1 x 1, reach the edges far more
    // often.
    const bool large = pick(0, 9) == 0;
    c.width = large ? pick(30, 70) : pick(1, 16);
    c.height = large ? pick(30, 70) : pick(1, 16);
    const int kinds = pick(1, 6);
    for (int k = 0; k < kinds; ++k) {
        // Four of the ten outcomes give -1, a moderate negative weight, INT_MIN, or a huge
        // positive one, to test blocking and the cost arithmetic at its limits. Half of them give
        // 0 or a value up to 20.
        switch (pick(0, 9)) {
        case 0: c.weights.push_back(-1); break;
        case 1: c.weights.push_back(-pick(2, 30)); break;
        case 2: c.weights.push_back(INT_MIN); break;
        case 3: c.weights.push_back(pick(0, 1) ? INT_MAX : 1000000); break;
        case 4: c.weights.push_back(pick(1, 3)); break;
        default: c.weights.push_back(pick(0, 1) ? 0 : pick(0, 20)); break;
        }
    }
    c.cells.resize(size_t(c.width * c.height));
    const int bias = pick(0, 3);  // how often a cell keeps kind 0
    // With bias 0 the kind is drawn freely; with bias 3 three cells in four are forced to kind 0,
    // which gives more uniform grids.
    for (uint8_t& cell : c.cells) cell = uint8_t(pick(0, 3) < bias ? 0 : pick(0, kinds - 1));
    // Repeated entries set the odds: 4, 8 and 6 directions come up twice in seven each, and 5,
    // which has no neighbours, once.
    const int dirs[] = {4, 8, 6, 6, 4, 8, 5};
    c.dirNum = dirs[pick(0, 6)];
    c.checkBlock = pick(0, 4) != 0;
    c.hexYSwap = pick(0, 1) != 0;
    c.hasWeightFunc = pick(0, 9) != 0;
    // Reaches one cell beyond each edge, from -1 to the width or height, and gives z a random
    // value so that a search influenced by z would show up.
    auto cell = [&] { return Vector3Int(pick(-1, c.width), pick(-1, c.height), pick(-2, 2)); };
    auto inside = [&] { return Vector3Int(pick(0, c.width - 1), pick(0, c.height - 1)); };
    c.from = pick(0, 9) == 0 ? cell() : inside();
    // Now and then the goal is the start itself, a case that random picks on a large grid would
    // rarely hit.
    c.to = pick(0, 9) == 0 ? cell() : pick(0, 14) == 0 ? c.from : inside();
    // Runs from a negative budget to one above the cell count of the largest random grid, 70 x 70
    // = 4900.
    const int budgets[] = {-1, 0, 1, 3, 10, 40, 1000, 100000};
    c.maxStep = budgets[pick(0, 7)];
    for (int i = pick(0, 4); i > 0; --i) c.nextSteps.push_back(budgets[pick(0, 7)]);
    return c;
}

// Runs one case on either finder and records everything a caller can observe. Results, paths and
// path answers get one entry per Find or FindNext, so equal positions belong to the same step; the
// weight calls form one list for the whole run.
template <class Finder>
struct SearchRun {
    std::vector<uint32_t> results;
    std::vector<int> calls;
    std::vector<Path> paths;
    std::vector<bool> pathAnswers;

    void Go(Finder& finder, const RandomCase& c, const ByteArray& layer) {
        ASSERT_TRUE(finder.LoadData(c.width, c.height, layer));
        auto param = std::make_shared<AstartParam>();
        param->DirNum = c.dirNum;
        param->CheckBlock = c.checkBlock;
        param->HexYSwap = c.hexYSwap;
        // Without a weight function the call list stays empty, and the comparison rests on results
        // and paths alone.
        if (c.hasWeightFunc)
            param->WeightFunc = [this, &c](const ByteArray& data, int index) {
                calls.push_back(index);
                return c.weights[(*data)[size_t(index)]];
            };
        // The function set here refers to this run and to the case, so both must live for as long
        // as the finder may still search with it.
        finder.SetAstartParam(param);
        Record(finder, finder.Find(c.from, c.to, c.maxStep));
        // The continuations run whatever the previous result was, so FindNext is also compared
        // after a success and after a failure.
        for (int step : c.nextSteps) Record(finder, finder.FindNext(step));
    }
    void Record(Finder& finder, uint32_t result) {
        results.push_back(result);
        Path path{{-9, -9, -9}};  // an entry the caller held before
        // The path is requested after each step, even a spent or failed one. The entry already in
        // the list shows whether a refusal left it alone and whether a success appended behind it.
        pathAnswers.push_back(finder.GetPointList(path));
        paths.push_back(path);
    }
};

}  // namespace

TEST(AstartFinder, MatchesTheReferenceOnRandomGrids) {
    VIror::AstartFinder finder;  // reused, so stale stamps from earlier grids are exercised
    // Four seeds with 700 cases each give 2,800 comparisons. The first difference ends the test
    // and names the seed and case needed to repeat it.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 rng(seed);
        for (int i = 0; i < 700; ++i) {
            const RandomCase c = MakeCase(rng);
            auto layer = std::make_shared<std::vector<uint8_t>>(c.cells);
            SearchRun<VIror::AstartFinder> fast;
            ReferenceAstartFinder referenceFinder;
            SearchRun<ReferenceAstartFinder> reference;
            fast.Go(finder, c, layer);
            reference.Go(referenceFinder, c, layer);
            const std::string where = "seed " + std::to_string(seed) + " case " + std::to_string(i);
            ASSERT_EQ(fast.results, reference.results) << where;
            ASSERT_EQ(fast.pathAnswers, reference.pathAnswers) << where;
            ASSERT_EQ(fast.paths, reference.paths) << where;
            // Equal calls mean that both searches visited cells in the same order, which is
            // stricter than ending with the same path.
            ASSERT_EQ(fast.calls, reference.calls) << where;
        }
    }
}

TEST(AstartFinder, MatchesTheReferenceUpToTheNodeBudget) {
    // An unreachable goal on 320 x 320 with random weights: both stop at the node budget.
    std::mt19937 rng(7);
    RandomCase c;
    c.width = c.height = 320;
    // The cells use only indices 0, 1 and 3: about one in ten gets weight 3, the rest weight 0,
    // and the goal alone gets -1.
    c.weights = {0, 3, 11, -1};
    c.cells.resize(size_t(320 * 320));
    for (uint8_t& cell : c.cells) cell = uint8_t(std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? 1 : 0);
    // Index 319 + 319 * 320 = 102,399 is the last cell, the goal. Blocking it forces the search to
    // flood the grid.
    c.cells[size_t(319 + 319 * 320)] = 3;
    c.dirNum = 8;
    c.checkBlock = true;
    c.hexYSwap = false;
    c.hasWeightFunc = true;
    c.from = {0, 0};
    c.to = {319, 319};
    // Above the 102,400 cells of the grid, so a run that ended on the step budget would show as
    // Spent, not as the 0 expected below.
    c.maxStep = 200000;
    auto layer = std::make_shared<std::vector<uint8_t>>(c.cells);
    VIror::AstartFinder finder;
    ReferenceAstartFinder referenceFinder;
    SearchRun<VIror::AstartFinder> fast;
    SearchRun<ReferenceAstartFinder> reference;
    fast.Go(finder, c, layer);
    reference.Go(referenceFinder, c, layer);
    // One entry, since no continuation budgets are set in this case.
    EXPECT_EQ(fast.results, std::vector<uint32_t>{0u});
    EXPECT_EQ(fast.results, reference.results);
    EXPECT_EQ(fast.calls, reference.calls);
}
