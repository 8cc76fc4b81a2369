/*
 * Checks the seeker, which turns scene cells into layer cells by subtracting an origin, runs a
 * shared path finder with its own settings, and appends the result in scene coordinates with each
 * cell's weight in z. The tests cover the defaults, the shift by the origin, failures that must
 * leave the caller's list alone, several seekers on one finder, and hexagonal rows whose parity
 * depends on the origin.
 */
#include "VIror/Core/AStart/ASeeker.h"

#include <gmock/gmock.h>

#include "VIror/Core/AStart/AstartFinder.h"

using engine::Vector3Int;
using VIror::AstartFinder, VIror::ByteArray;
using Path = std::vector<Vector3Int>;

namespace {

// A finder over a width x height layer whose bytes are the cell weights (255 = blocked).
struct Scene {
    // The finder holds the same array, so a test can change cells after the load.
    ByteArray layer;
    std::shared_ptr<AstartFinder> finder = std::make_shared<AstartFinder>();
    // Layer indices in the order the finder asked for their weights.
    std::vector<int> calls;
    Scene(int width, int height) : layer(std::make_shared<std::vector<uint8_t>>(size_t(width * height), 0)) {
        EXPECT_TRUE(finder->LoadData(width, height, layer));
    }
    // The returned function captures this Scene by pointer, so the Scene must outlive the searches
    // and stay where it is.
    VIror::AstartParam::WeightFunction Weights() {
        return [this](const ByteArray& data, int index) {
            calls.push_back(index);
            const uint8_t b = (*data)[size_t(index)];
            return b == 255 ? -1 : int(b);
        };
    }
};

}  // namespace

TEST(ASeeker, StartsWithFourDirectionsBlockingAndABudgetOfAThousand) {
    VIror::ASeeker seeker(nullptr, {1, 2, 0});
    EXPECT_EQ(seeker.GetSeachDirNum(), 4);
    EXPECT_TRUE(seeker.GetCheckBlock());
    EXPECT_FALSE(seeker.CheckWeight());
    EXPECT_FALSE(seeker.GetWeightFunc());
    EXPECT_EQ(seeker.GetMaxStep(), 1000);
    EXPECT_EQ(seeker.GetOriginalPos(), Vector3Int(1, 2, 0));
    Path list{{5, 5, 5}};
    // Start and goal are equal, yet without a finder this is still a failure and the list stays as
    // it was.
    EXPECT_FALSE(seeker.FindPath({1, 2}, {1, 2}, list));  // no finder
    EXPECT_EQ(list, (Path{{5, 5, 5}}));
}

TEST(ASeeker, FindsInSceneCellsWithWeightsInZ) {
    Scene scene(4, 3);
    (*scene.layer)[size_t(2 + 1 * 4)] = 6;
    // Layer cell (2, 1) lies at (10 + 2, 20 + 1), which is scene cell (12, 21).
    VIror::ASeeker seeker(scene.finder, {10, 20, 0});
    seeker.SetWeight(true, scene.Weights());
    EXPECT_TRUE(seeker.CheckWeight());
    Path list{{-1, -1, -1}};
    ASSERT_TRUE(seeker.FindPath({12, 21, 0}, {12, 21, 0}, list));
    EXPECT_EQ(list, (Path{{-1, -1, -1}, {12, 21, 6}}));  // appended, never cleared
    list.clear();
    // Start and goal are both part of the path.
    ASSERT_TRUE(seeker.FindPath({10, 20, 0}, {12, 20, 0}, list));
    EXPECT_EQ(list, (Path{{10, 20}, {11, 20}, {12, 20}}));
}

TEST(ASeeker, FailuresLeaveTheListAsItWas) {
    Scene scene(4, 3);
    (*scene.layer)[size_t(3 + 2 * 4)] = 255;
    VIror::ASeeker seeker(scene.finder, {10, 20, 0});
    // Setting the function alone is enough for weights to count: the BlockedGoal case depends on
    // it.
    seeker.SetWeightFunc(scene.Weights());
    struct Case {
        const char* name;
        Vector3Int from, to;
        int maxStep;
    };
    // Width 4 from origin 10 covers x 10 to 13, so 14 is the first column outside. In FarOutside,
    // INT_MIN minus the origin does not fit in an int, so the range check must cope with that as
    // well.
    const Case cases[] = {
        {"GoalOutside", {10, 20}, {14, 20}, 1000},
        {"GoalBelowOrigin", {10, 20}, {10, 19}, 1000},
        {"BlockedGoal", {10, 20}, {13, 22}, 1000},
        {"ZeroBudget", {10, 20}, {12, 21}, 0},
        {"FarOutside", {10, 20}, {INT_MIN, INT_MAX}, 1000},
    };
    for (const Case& c : cases) {
        // The seeker is reused across the cases, so the budget is set each time.
        seeker.SetMaxStep(c.maxStep);
        Path list{{7, 7, 7}};
        EXPECT_FALSE(seeker.FindPath(c.from, c.to, list)) << c.name;
        EXPECT_EQ(list, (Path{{7, 7, 7}})) << c.name;
    }
}

TEST(ASeeker, EachSearchUsesTheParametersOfItsSeeker) {
    Scene scene(3, 3);
    VIror::ASeeker straight(scene.finder, {0, 0, 0});
    VIror::ASeeker diagonal(scene.finder, {0, 0, 0});
    // Both seekers share one finder, so each search has to hand over its own settings. The third
    // search would return the diagonal path of 3 cells if those of the second had stayed behind;
    // with four directions it takes 5.
    diagonal.SetSeachDirNum(8);
    Path a, b, c;
    ASSERT_TRUE(straight.FindPath({0, 0}, {2, 2}, a));
    ASSERT_TRUE(diagonal.FindPath({0, 0}, {2, 2}, b));
    ASSERT_TRUE(straight.FindPath({0, 0}, {2, 2}, c));
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(b, (Path{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(c, a);
}

TEST(ASeeker, CheckBlockOffEntersNegativeCells) {
    Scene scene(3, 1);
    (*scene.layer)[1] = 255;
    VIror::ASeeker seeker(scene.finder, {0, 0, 0});
    seeker.SetWeightFunc(scene.Weights());
    Path list;
    EXPECT_FALSE(seeker.FindPath({0, 0}, {2, 0}, list));
    seeker.SetCheckBlock(false);
    ASSERT_TRUE(seeker.FindPath({0, 0}, {2, 0}, list));
    // The negative cell is entered and its weight -1 is reported in z.
    EXPECT_EQ(list, (Path{{0, 0}, {1, 0, -1}, {2, 0}}));
}

TEST(ASeeker, ShiftsTheOddSceneRowsWhateverTheOriginParity) {
    // The hexagonal neighbours of scene cell (12, 3), odd row, in offering order.
    const std::vector<Vector3Int> oddRow = {{13, 4}, {13, 3}, {13, 2}, {12, 2}, {11, 3}, {12, 4}};
    // And of scene cell (12, 4), even row.
    const std::vector<Vector3Int> evenRow = {{12, 5}, {13, 4}, {12, 3}, {11, 3}, {11, 4}, {11, 5}};
    struct Case {
        Vector3Int origin, from;
        const std::vector<Vector3Int>* expected;
    };
    // Scene row 3 is layer row 3 with origin y 0, but row 2 with origin y 1 and row 4 with origin
    // y -1. Going by the layer row alone would shift the wrong rows for odd origins, negative ones
    // included.
    const Case cases[] = {
        {{10, 0, 0}, {12, 3}, &oddRow}, {{10, 1, 0}, {12, 3}, &oddRow}, {{9, -1, 0}, {12, 3}, &oddRow},
        {{10, 0, 0}, {12, 4}, &evenRow}, {{10, 1, 0}, {12, 4}, &evenRow}, {{9, -1, 0}, {12, 4}, &evenRow},
    };
    for (const Case& c : cases) {
        Scene scene(8, 8);
        VIror::ASeeker seeker(scene.finder, c.origin);
        seeker.SetSeachDirNum(6);
        seeker.SetWeightFunc(scene.Weights());
        seeker.SetMaxStep(0);  // expands the start only
        Path list;
        EXPECT_FALSE(seeker.FindPath(c.from, c.origin + Vector3Int(7, 7, 0), list));
        std::vector<Vector3Int> asked;
        // The first call is for the start itself and is skipped. With a width of 8, index % 8 is x
        // and index / 8 is y; adding the origin gives the scene cell.
        for (size_t i = 1; i < scene.calls.size(); ++i)
            asked.push_back(Vector3Int(scene.calls[i] % 8, scene.calls[i] / 8, 0) + c.origin);
        EXPECT_EQ(asked, *c.expected) << "origin y " << c.origin.y << ", from y " << c.from.y;
    }
}

TEST(ASeeker, AWeightFunctionCannotSearchAgain) {
    Scene scene(3, 3);
    VIror::ASeeker seeker(scene.finder, {0, 0, 0});
    VIror::ASeeker other(scene.finder, {0, 0, 0});
    int nestedSuccesses = 0;
    seeker.SetWeightFunc([&](const ByteArray&, int) {
        Path nested;
        // Runs while the finder is in the middle of the outer search. The nested search must
        // report failure and leave the outer one's progress intact, as the full path below shows.
        nestedSuccesses += other.FindPath({0, 0}, {0, 1}, nested) ? 1 : 0;
        return 0;
    });
    Path list;
    ASSERT_TRUE(seeker.FindPath({0, 0}, {2, 0}, list));
    EXPECT_EQ(nestedSuccesses, 0);
    EXPECT_EQ(list, (Path{{0, 0}, {1, 0}, {2, 0}}));
}
