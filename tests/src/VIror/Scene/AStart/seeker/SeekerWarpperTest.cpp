/*
 * Checks the wrappers that give a path seeker its cell weights from a scene's block, and the line
 * walk that moves blocked path ends onto free cells. The fixture loads a scene from a block record
 * held in memory; tests then change single bytes of that block and ask the wrapper whether a cell
 * blocks or a path exists. A negative weight blocks a cell while blocking is on. The seeker
 * depends on its wrapper, and the line walk on the wrapper it was last given, so several tests
 * turn on how long the wrapper lives.
 */
#include <gmock/gmock.h>

#include <climits>
#include <cstring>
#include <stdexcept>

#include "VIror/Base/Log/XDebug.h"
#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Core/AStart/AstartFinder.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/AStart/seeker/ActorMovePath.h"
#include "VIror/Scene/AStart/seeker/DebugHexWeightASeekerWarpper.h"
#include "VIror/Scene/AStart/seeker/UserWeightASeekerWarpper.h"
#include "common/ExpectNear.h"
#include "common/SceneFixture.h"
#include "engine/core/Debug.h"

using engine::Vector3;
using engine::Vector3Int;
using testing_support::ExpectNear;
using VIror::ASeekerWarpper;
using VIror::ByteArray;

namespace {

// A block record of sizeX x sizeY cells starting at (startX, startY), every byte `fill`.
std::string BlockRecord(int startX, int startY, int sizeX, int sizeY, uint8_t fill) {
    // The whole string gets the fill byte first, then the four ints of the head overwrite its
    // first 16 bytes; what is left is one byte per cell.
    std::string out(16 + static_cast<size_t>(sizeX * sizeY), static_cast<char>(fill));
    const int32_t head[4] = {startX, startY, sizeX, sizeY};
    std::memcpy(out.data(), head, sizeof head);
    return out;
}

class SeekerWarpper : public testing_support::SceneTest {
protected:
    VIror::TilemapScene* scene = nullptr;
    std::vector<std::string> errors;
    int listener = 0;

    void SetUp() override {
        SceneTest::SetUp();
        VIror::XDebug::SetEnableLog(true);
        // The callback holds this, so TearDown has to remove it before the fixture goes away.
        listener = engine::Debug::AddListener([this](const std::string& m, const std::string&, engine::LogType t) {
            if (t == engine::LogType::Error) errors.push_back(m);
        });
        // The block covers x from -2 to 5 and y from 1 to 6, so a cell's index is (x + 2) + (y -
        // 1) * 8. The tests' cells and indices rest on these numbers.
        data = BlockRecord(-2, 1, 8, 6, 1);
        scene = MakeScene("Town", true, &data);
    }
    void TearDown() override {
        engine::Debug::RemoveListener(listener);
        SceneTest::TearDown();
    }
    // Writes straight into the block the wrappers read, so a change also counts for a wrapper made
    // earlier. The cell must lie inside the block, as the index is not checked here.
    void SetByte(Vector3Int cell, uint8_t v) {
        VIror::SceneBlock* b = scene->GetSceneBlock();
        (*b->GetBlockData())[static_cast<size_t>(b->GetIndexFromPosition(cell))] = v;
    }
    std::string data;
};

TEST_F(SeekerWarpper, BaseWeightBlocksByteZeroAndEveryCellOutsideTheBlock) {
    ASeekerWarpper w(scene);
    ASSERT_NE(w.GetSeeker(), nullptr);
    EXPECT_EQ(w.GetSeeker()->GetOriginalPos(), (Vector3Int{-2, 1, 0}));
    EXPECT_TRUE(w.GetCheckDynamicBlock());
    auto layer = std::make_shared<std::vector<uint8_t>>(std::vector<uint8_t>{0, 1, 2, 255});
    EXPECT_EQ(w.CheckWeight(layer, 0), -1);
    for (int i : {1, 2, 3}) EXPECT_EQ(w.CheckWeight(layer, i), 0);
    EXPECT_EQ(w.CheckWeight(layer, 4), -1);  // past the layer's end
    EXPECT_EQ(w.CheckWeight(nullptr, 0), -1);

    SetByte({1, 2, 0}, 0);
    EXPECT_TRUE(w.IsBlock({1, 2, 0}));
    EXPECT_FALSE(w.IsBlock({2, 2, 0}));
    // Outside: below the start, left of it, and just past the right edge of a row (which would be
    // the next row's first index).
    for (Vector3Int out : {Vector3Int{-3, 1, 0}, Vector3Int{0, 0, 0}, Vector3Int{6, 1, 0}, Vector3Int{0, 7, 0}})
        EXPECT_TRUE(w.IsBlock(out)) << out.x << "," << out.y;
}

TEST_F(SeekerWarpper, UserWeightBlocksUntilAFunctionIsSetAndPassesIndexAndByte) {
    VIror::UserWeightASeekerWarpper w(scene);
    EXPECT_TRUE(w.GetSeeker()->CheckWeight());
    EXPECT_TRUE(w.IsBlock({0, 2, 0}));
    // Without a weight function every cell blocks, the start included, so no path can be found
    // even on a block full of free bytes.
    std::vector<Vector3Int> cells;
    EXPECT_FALSE(w.Search({-2, 1, 0}, {2, 1, 0}, cells));

    SetByte({0, 2, 0}, 200);
    std::vector<std::pair<int, int>> seen;
    w.SetUserWeightFunc([&](int index, int byte) {
        seen.emplace_back(index, byte);
        return byte == 200 ? -1 : 0;
    });
    EXPECT_TRUE(w.IsBlock({0, 2, 0}));
    // One question about one cell makes exactly one call. This has to be checked before the search
    // below, which calls the same function and adds to the list.
    EXPECT_THAT(seen, ::testing::ElementsAre(std::make_pair(2 + 1 * 8, 200)));
    EXPECT_FALSE(w.IsBlock({0, 1, 0}));

    // A wall of 200s across the block but one gap: the path goes through the gap.
    for (int y = 1; y < 7; ++y) SetByte({0, y, 0}, y == 5 ? 1 : 200);
    ASSERT_TRUE(w.Search({-2, 1, 0}, {3, 1, 0}, cells));
    EXPECT_THAT(cells, ::testing::Contains(::testing::Field(&Vector3Int::y, 5)));
    // The wall fills column x = 0 in all six rows but y = 5, so a path from x = -2 to x = 3 can
    // cross that column only there.
    for (const Vector3Int& c : cells) EXPECT_FALSE(c.x == 0 && c.y != 5);
}

TEST_F(SeekerWarpper, HexTerrainTable) {
    const std::pair<int, int> table[] = {{0, -1}, {1, 10000}, {2, 18}, {3, 17}, {4, 16},
                                         {5, 18}, {6, 19},    {7, -1}, {255, -1}};
    auto layer = std::make_shared<std::vector<uint8_t>>();
    // The layer holds the table's bytes in table order. Position 8 holds byte 255, which shows
    // that the weight follows the byte and not the index.
    for (auto [byte, weight] : table) layer->push_back(static_cast<uint8_t>(byte));
    for (size_t i = 0; i < std::size(table); ++i)
        EXPECT_EQ(VIror::DebugHexWeightASeekerWarpper::TerrainWeight(layer, static_cast<int>(i)), table[i].second)
            << "byte " << table[i].first;
    VIror::DebugHexWeightASeekerWarpper w(scene);
    EXPECT_EQ(w.GetSeeker()->GetSeachDirNum(), 6);
    EXPECT_TRUE(w.GetSeeker()->CheckWeight());
}

TEST_F(SeekerWarpper, BaseMergeWalksInnerCellCentresBetweenTheExactEnds) {
    const std::vector<Vector3Int> five = {{0, 1, 0}, {1, 1, 3}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}};
    const Vector3 start{0.1f, 0.6f, 0}, end{1.4f, 1.5f, 0};
    ASeekerWarpper withScene(scene);
    // Made from the block and the finder instead of the scene, this wrapper must still give the
    // same cell centres.
    ASeekerWarpper bare(scene->GetSceneBlockShared(), scene->GetAstartFinderShared());
    for (ASeekerWarpper* w : {&withScene, &bare}) {
        std::vector<Vector3> out;
        w->MergeCellList(start, end, five, out);
        ASSERT_EQ(out.size(), 5u);
        EXPECT_EQ(out.front(), start);
        for (size_t i = 1; i < 4; ++i) ExpectNear(out[i], scene->CellToLocalCenter(five[i]));
        EXPECT_EQ(out.back(), end);
        // With one or two cells there is no inner cell, so only the exact start and end remain.
        for (size_t n : {1u, 2u}) {
            out.clear();
            w->MergeCellList(start, end, std::vector<Vector3Int>(five.begin(), five.begin() + static_cast<long>(n)), out);
            EXPECT_THAT(out, ::testing::ElementsAre(start, end));
        }
    }
}

TEST_F(SeekerWarpper, AWrapperWithoutABlockHasNoSeekerAndRefusesToSearch) {
    auto* bare = MakeScene("Bare");
    ASeekerWarpper fromScene(bare);
    ASeekerWarpper fromNothing(nullptr, nullptr);
    for (ASeekerWarpper* w : {&fromScene, &fromNothing}) {
        // Emptied for each wrapper, so the two errors counted below belong to this pass alone, as
        // many as there are refused searches.
        errors.clear();
        EXPECT_EQ(w->GetSeeker(), nullptr);
        EXPECT_TRUE(w->IsBlock({0, 0, 0}));
        std::vector<Vector3Int> cells;
        EXPECT_FALSE(w->Search({0, 0, 0}, {1, 0, 0}, cells));
        EXPECT_FALSE(w->SearchIgnoringBlock({0, 0, 0}, {1, 0, 0}, cells));
        EXPECT_TRUE(cells.empty());
        EXPECT_EQ(errors.size(), 2u);
    }
}

TEST_F(SeekerWarpper, SearchWithoutBlockingPutsCheckBlockBackAlsoWhenTheWeightThrows) {
    VIror::UserWeightASeekerWarpper w(scene);
    std::vector<Vector3Int> cells;
    // Both starting values are needed: with true alone, a search that simply switched the check on
    // at its end would pass too.
    for (bool before : {true, false}) {
        w.GetSeeker()->SetCheckBlock(before);
        w.SetUserWeightFunc([](int, int) -> int { throw std::runtime_error("bad weight"); });
        EXPECT_THROW(w.SearchIgnoringBlock({-2, 1, 0}, {3, 4, 0}, cells), std::runtime_error);
        EXPECT_EQ(w.GetSeeker()->GetCheckBlock(), before);
        // Every cell now has a blocking weight, so a path can be found only because the check is
        // off during the search.
        w.SetUserWeightFunc([](int, int) { return -1; });
        EXPECT_TRUE(w.SearchIgnoringBlock({-2, 1, 0}, {3, 4, 0}, cells));
        EXPECT_EQ(w.GetSeeker()->GetCheckBlock(), before);
    }
}

TEST_F(SeekerWarpper, WeightsDownToIntMinStayValidWithBlockingOff) {
    VIror::UserWeightASeekerWarpper w(scene);
    // Row y = 1 costs int's minimum (its absolute value is the largest cost there is); every other
    // row is free. Blocking off, the path from one end of row 1 to the other leaves the row.
    w.SetUserWeightFunc([](int index, int) { return index < 8 ? INT_MIN : 0; });
    std::vector<Vector3Int> cells;
    ASSERT_TRUE(w.SearchIgnoringBlock({-2, 1, 0}, {5, 1, 0}, cells));
    // A found cell carries its weight in z, and it must come back unchanged.
    EXPECT_EQ(cells.front().z, INT_MIN);
    EXPECT_EQ(cells.back().z, INT_MIN);
    for (size_t i = 1; i + 1 < cells.size(); ++i) EXPECT_GT(cells[i].y, 1);
    cells.clear();
    EXPECT_FALSE(w.Search({-2, 1, 0}, {5, 1, 0}, cells));  // blocking on: the start itself blocks
}

TEST_F(SeekerWarpper, ASeekerKeptAfterItsWrapperBlocksEveryCell) {
    std::shared_ptr<VIror::ASeeker> kept;
    {
        ASeekerWarpper w(scene);
        kept = w.GetSeeker();
        std::vector<Vector3Int> cells;
        // The same search succeeds while the wrapper lives, so the failure after the scope comes
        // from the wrapper's end and not from the cells.
        EXPECT_TRUE(kept->FindPath({-2, 1, 0}, {1, 1, 0}, cells));
    }
    std::vector<Vector3Int> cells;
    EXPECT_FALSE(kept->FindPath({-2, 1, 0}, {1, 1, 0}, cells));
}

// The line walk moves blocked ends along the grid line between them.
struct LineCase {
    const char* name;
    Vector3Int from, to;
    std::vector<Vector3Int> blocked;
    Vector3Int newFrom, newTo;
    // What GetWalkablePos returns. It is true even when no end moved, as in BothFree and
    // InnerAllBlocked, and false when both ends share x and y, whether that cell is free or not; z
    // plays no part.
    bool answer;
};

TEST_F(SeekerWarpper, LineWalkMovesBlockedEndsToFreeCells) {
    const LineCase cases[] = {
        {"StartOff", {0, 1, 0}, {5, 1, 0}, {{0, 1, 0}, {1, 1, 0}}, {2, 1, 0}, {5, 1, 0}, true},
        {"EndOff", {0, 1, 0}, {5, 1, 0}, {{5, 1, 0}, {4, 1, 0}}, {0, 1, 0}, {3, 1, 0}, true},
        {"BothFree", {0, 1, 0}, {3, 4, 0}, {}, {0, 1, 0}, {3, 4, 0}, true},
        {"SameCellFree", {2, 2, 0}, {2, 2, 7}, {}, {2, 2, 0}, {2, 2, 7}, false},
        {"SameCellBlocked", {2, 2, 0}, {2, 2, 0}, {{2, 2, 0}}, {2, 2, 0}, {2, 2, 0}, false},
        // Every inner cell blocked: both blocked ends stay.
        {"InnerAllBlocked", {0, 1, 0}, {4, 1, 0}, {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 1, 0}, {4, 1, 0}},
         {0, 1, 0}, {4, 1, 0}, true},
        // The column (x major is not taken when 2|dx| < 2|dy|): straight up in y.
        {"YMajor", {1, 1, 0}, {1, 6, 0}, {{1, 1, 0}, {1, 2, 0}}, {1, 3, 0}, {1, 6, 0}, true},
        // A cell outside the block counts as blocked.
        {"StartOutside", {-5, 1, 0}, {3, 1, 0}, {}, {-2, 1, 0}, {3, 1, 0}, true},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one scene, so each first sets every cell free again; otherwise the
        // blocked cells of the case before would remain.
        for (int y = 1; y < 7; ++y)
            for (int x = -2; x < 6; ++x) SetByte({x, y, 0}, 1);
        for (Vector3Int b : c.blocked) SetByte(b, 0);
        auto w = std::make_shared<ASeekerWarpper>(scene);
        // GetWalkablePos changes both ends in place, so it works on copies and the table stays as
        // written.
        Vector3Int from = c.from, to = c.to;
        EXPECT_EQ(VIror::ActorMovePath::GetWalkablePos(from, to, w), c.answer);
        EXPECT_EQ(from, c.newFrom);
        EXPECT_EQ(to, c.newTo);
    }
}

TEST_F(SeekerWarpper, LineWalkTestsTheDiagonalStepsCells) {
    // From (0, 1) to (4, 3): x major; the error term starts at 2 - 4 = -2.
    auto w = std::make_shared<ASeekerWarpper>(scene);
    for (int y = 1; y < 7; ++y)
        for (int x = -2; x < 6; ++x) SetByte({x, y, 0}, 0);
    SetByte({3, 3, 0}, 1);
    Vector3Int from{0, 1, 0}, to{4, 3, 0};
    // Called for its side effect: it hands the wrapper to ActorMovePath, whose FirstNotBlock and
    // _IsBlock take none themselves and ask the one given last.
    VIror::ActorMovePath::GetWalkablePos(from, to, w);
    Vector3Int found;
    // The only free cell is this line's own end, and the walk does not report it.
    EXPECT_FALSE(VIror::ActorMovePath::FirstNotBlock({0, 1, 0}, {3, 3, 0}, found));  // level with the end
    // At x = 3 this line has risen to 1 + 3 * 2 / 4 = 2.5, and the walk tests y = 3 there, which
    // is the free cell.
    ASSERT_TRUE(VIror::ActorMovePath::FirstNotBlock({0, 1, 0}, {4, 3, 0}, found));
    EXPECT_EQ(found, (Vector3Int{3, 3, 0}));
    EXPECT_EQ(VIror::ActorMovePath::MyAbs(-4), 4);
    EXPECT_EQ(VIror::ActorMovePath::MySign(-9), -1);
    EXPECT_EQ(VIror::ActorMovePath::MySign(0), 0);
    w.reset();  // a forgotten wrapper blocks everything
    // Cell (3, 3) is the free one, so the answer comes from the missing wrapper and not from the
    // byte. It also shows that ActorMovePath does not keep the wrapper alive.
    EXPECT_TRUE(VIror::ActorMovePath::_IsBlock({3, 3, 0}));
}

}  // namespace
