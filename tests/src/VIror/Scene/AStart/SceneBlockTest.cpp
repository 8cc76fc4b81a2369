/*
 * A scene block is a grid of bytes read from a binary record: start x, start y, width and height
 * as little-endian ints, then one byte per cell, row by row from the lowest y. The tests cover
 * reading, the mapping between cells and indexes, and access to single cells and boxes. Access can
 * go to the block's own array or to a caller's layer of another length. The fixture's cells hold
 * their own index, so a value read back tells which cell was reached.
 */
#include "VIror/Scene/AStart/SceneBlock.h"

#include <gmock/gmock.h>

#include <climits>

#include "VIror/Base/Stream/XBinaryReader.h"
#include "VIror/Core/AStart/AstartFinder.h"

using engine::BoundsInt, engine::Vector3Int;
using VIror::ByteArray, VIror::XBinaryReader;

namespace {

// Writes the low byte first. Shifting the unsigned value keeps negative numbers well defined: -3
// becomes FD FF FF FF.
void PutInt(std::vector<uint8_t>& out, int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(uint32_t(v) >> (8 * i)));
}

// A little-endian block record; `cells` may be shorter or longer than the sizes say.
std::vector<uint8_t> Record(int startX, int startY, int sizeX, int sizeY, const std::vector<uint8_t>& cells) {
    std::vector<uint8_t> out;
    PutInt(out, startX);
    PutInt(out, startY);
    PutInt(out, sizeX);
    PutInt(out, sizeY);
    out.insert(out.end(), cells.begin(), cells.end());
    return out;
}

// Cells 0..11 hold their own index; the block starts at (-3, 5) and is 4 x 3.
std::vector<uint8_t> Cells12() {
    std::vector<uint8_t> cells(12);
    for (int i = 0; i < 12; ++i) cells[size_t(i)] = uint8_t(i);
    return cells;
}

void Load(VIror::SceneBlock& block, std::vector<uint8_t> bytes) {
    XBinaryReader reader(std::move(bytes));
    reader.SetLittleEndian(true);
    // A failed ASSERT leaves only this helper, so the calling test goes on with whatever the block
    // then holds.
    ASSERT_TRUE(block.LoadBlock(reader));
}

}  // namespace

// A loaded 4 x 3 block from (-3, 5) whose cells hold their own index.
class SceneBlock : public ::testing::Test {
protected:
    void SetUp() override { Load(block, Record(-3, 5, 4, 3, Cells12())); }
    // The fixture has the same short name as the class it tests, so the class is written with its
    // namespace.
    VIror::SceneBlock block;
};

TEST_F(SceneBlock, ReadsTheRecordAndNothingAfterIt) {
    VIror::SceneBlock fresh;
    std::vector<uint8_t> bytes = Record(-3, 5, 4, 3, Cells12());
    // An extra int behind the cells shows where reading stops.
    PutInt(bytes, 77);
    XBinaryReader reader(bytes);  // big-endian: the record is read little-endian all the same
    ASSERT_TRUE(fresh.LoadBlock(reader));
    EXPECT_FALSE(reader.GetLittleEndian());
    EXPECT_EQ(fresh.GetStartPosition(), Vector3Int(-3, 5, 0));
    EXPECT_EQ(fresh.GetSize(), Vector3Int(4, 3, 0));
    ASSERT_TRUE(fresh.GetBlockData());
    EXPECT_EQ(*fresh.GetBlockData(), Cells12());
    // The int was written as 4D 00 00 00 and is read big-endian, giving 77 << 24. That proves both
    // that the reader stands right after the cells and that its own byte order is back.
    EXPECT_EQ(reader.ReadInt(), 77 << 24);
}

TEST_F(SceneBlock, IndexesCornerCellsAndRefusesTheirOuterNeighbours) {
    struct Case {
        Vector3Int cell;
        bool inside;
        // The index is (y - 5) * 4 + (x + 3): cell (0, 7) gives 2 * 4 + 3 = 11. Cell (1, 5) is
        // outside yet gives 4, the index of (-3, 6), so validity has to be checked on x and y and
        // not on the index.
        int index;  // the unchecked block index
    };
    const Case cases[] = {
        {{-3, 5}, true, 0},   {{0, 7}, true, 11},   {{0, 5}, true, 3},    {{-3, 7}, true, 8},
        {{-4, 5}, false, -1}, {{-3, 4}, false, -4}, {{1, 7}, false, 12},  {{0, 8}, false, 15},
        {{1, 5}, false, 4},   {{0, 4}, false, -1},  {{-4, 7}, false, 7},  {{-3, 8}, false, 12},
        {{-3, 5, 9}, true, 0},  // z is ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cell.x << "," << c.cell.y);
        EXPECT_EQ(block.IsValid(c.cell), c.inside);
        EXPECT_EQ(block.GetIndexFromPosition(c.cell), c.index);
        EXPECT_EQ(block.GetRawData(c.cell), c.inside ? c.index : -1);
        // For outside cells such as (1, 5) the value asked for is really stored at the unchecked
        // index, so a test of the index alone would wrongly answer true.
        EXPECT_EQ(block.IsData(c.cell, uint8_t(c.index), block.GetBlockData()), c.inside);
        // Starting from 99 shows that a refused read writes 0 instead of leaving the variable
        // alone.
        uint8_t val = 99;
        EXPECT_EQ(block.GetData(c.cell, block.GetBlockData(), val), c.inside);
        EXPECT_EQ(val, c.inside ? c.index : 0);
        // Writing goes to a copy so the next case still finds the original cells, and 200 occurs
        // nowhere among them.
        const ByteArray copy = VIror::SceneBlock::GetCopyData(block.GetBlockData());
        block.SetData(c.cell, 200, copy);
        EXPECT_EQ(std::count(copy->begin(), copy->end(), 200), c.inside ? 1 : 0);
        if (c.inside) {
            EXPECT_EQ(block.GetPositionFromIndex(c.index), Vector3Int(c.cell.x, c.cell.y, 0));
        }
    }
    // An index outside 0 to 11 gives the zero vector, which is not a cell of this block.
    EXPECT_EQ(block.GetPositionFromIndex(-1), Vector3Int());
    EXPECT_EQ(block.GetPositionFromIndex(12), Vector3Int());
    // In 32-bit unsigned arithmetic, y gives 0x7FFFFFFA * 4 = 0xFFFFFFE8 and x gives 0x80000003,
    // and their sum wraps to 0x7FFFFFEB.
    EXPECT_EQ(block.GetIndexFromPosition({INT_MIN, INT_MAX}), 0x7FFFFFEB);  // wraps, never overflows
    EXPECT_FALSE(block.IsValid({INT_MAX, INT_MIN}));
}

TEST_F(SceneBlock, RefusesRecordsThatDoNotHoldTheirCells) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> header = Record(1, 2, 3, 4, {});
    // Ten bytes end in the middle of the third int, the width.
    header.resize(10);
    // -2 * -3 is a positive 6, so each size needs its own sign check. 65536 * 65536 is 2^32, which
    // is 0 in 32 bits and would pass as a block without cells. These records carry 64 bytes, so a
    // wrong size cannot be caught merely by running out of data.
    const Case cases[] = {
        {"NegativeWidth", Record(0, 0, -2, 3, std::vector<uint8_t>(64))},
        {"BothNegative", Record(0, 0, -2, -3, std::vector<uint8_t>(64))},
        {"ProductOverflows", Record(0, 0, 65536, 65536, std::vector<uint8_t>(64))},
        {"HugeProduct", Record(0, 0, INT_MAX, INT_MAX, {})},
        {"CellsShort", Record(0, 0, 4, 3, std::vector<uint8_t>(11))},
        {"HeaderShort", header},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A good block is loaded before each bad record, so the checks below show that a failed
        // load clears the old contents.
        Load(block, Record(-3, 5, 4, 3, Cells12()));
        XBinaryReader reader(c.bytes);
        reader.SetLittleEndian(true);
        EXPECT_THROW(block.LoadBlock(reader), VIror::EndOfStreamError);
        EXPECT_FALSE(block.GetBlockData());
        EXPECT_EQ(block.GetSize(), Vector3Int());
        EXPECT_EQ(block.GetStartPosition(), Vector3Int());
        EXPECT_FALSE(block.IsValid({0, 0}));
    }
}

// Cells are named by int coordinates: a block may end at int's last cell but not run past it.
TEST_F(SceneBlock, RefusesBlocksWhoseCellsRunPastTheIntRange) {
    VIror::SceneBlock fresh;
    // Width 4 from INT_MAX - 3 and height 3 from INT_MAX - 2 both end exactly at INT_MAX, the last
    // start that fits.
    Load(fresh, Record(INT_MAX - 3, INT_MAX - 2, 4, 3, Cells12()));
    EXPECT_EQ(fresh.GetPositionFromIndex(11), Vector3Int(INT_MAX, INT_MAX, 0));
    EXPECT_EQ(fresh.GetRawData({INT_MAX, INT_MAX}), 11);
    EXPECT_EQ(fresh.GetIndexFromPosition({INT_MAX, INT_MAX}), 11);

    // The first start is one cell too far in x, the second is too far in y, and the third in both.
    for (auto [x, y] : {std::pair{INT_MAX - 2, 0}, std::pair{0, INT_MAX}, std::pair{INT_MAX, INT_MAX}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        XBinaryReader reader(Record(x, y, 4, 3, Cells12()));
        // Handlers are tried in order, so the one for a short record stands before the general
        // one. The record holds all its cells, and the error has to name the range instead.
        try {
            fresh.LoadBlock(reader);
            ADD_FAILURE() << "no error";
        } catch (const VIror::EndOfStreamError&) {
            ADD_FAILURE() << "not a short record";
        } catch (const engine::Error& e) {
            EXPECT_THAT(e.what(), testing::HasSubstr("runs past the int cell range"));
        }
        // The block held data before the loop, so a refused range must clear it just as a short
        // record does.
        EXPECT_FALSE(fresh.GetBlockData());
        EXPECT_EQ(fresh.GetPositionFromIndex(11), Vector3Int());
    }
}

TEST_F(SceneBlock, ChecksACallersLayerAgainstItsOwnLength) {
    auto shortLayer = std::make_shared<std::vector<uint8_t>>(5, 0);
    uint8_t val = 7;
    EXPECT_TRUE(block.GetData({-3, 6}, shortLayer, val));  // index 4, the layer's last
    // Cell (0, 7) is inside the block, but its index 11 lies past the layer's five bytes.
    EXPECT_FALSE(block.GetData({0, 7}, shortLayer, val));
    EXPECT_EQ(val, 0);
    EXPECT_FALSE(block.IsData({0, 7}, 0, shortLayer));
    EXPECT_FALSE(block.IsBlockEmpty({0, 7}, shortLayer));
    block.SetData({0, 7}, 9, shortLayer);
    // The box covers all twelve cells. The five that the layer holds are written and the rest are
    // dropped.
    block.SetDataBounds(BoundsInt(-3, 5, 0, 4, 3, 1), 9, shortLayer);
    EXPECT_EQ(*shortLayer, (std::vector<uint8_t>{9, 9, 9, 9, 9}));
}

TEST_F(SceneBlock, NullLayersMeanTheOwnOnlyWhereSaid) {
    block.SetData({-3, 5}, VIror::SceneBlock::DataEmpty, block.GetBlockData());
    EXPECT_TRUE(block.IsBlockEmpty({-3, 5}));
    EXPECT_FALSE(block.IsBlockEmpty({-2, 5}));
    // The cell does hold 0, so the answer is false because of the null layer and not because of
    // the value.
    EXPECT_FALSE(block.IsData({-3, 5}, 0, nullptr));
    uint8_t val = 1;
    EXPECT_FALSE(block.GetData({-3, 5}, nullptr, val));
    // A single write to a null layer is dropped, so the cell keeps its 1.
    block.SetData({-2, 5}, 0, nullptr);
    EXPECT_EQ(block.GetRawData({-2, 5}), 1);
    // The box write treats null as the block's own array: cells 1 and 2 become 0, and with cell 0
    // the three cells queried next are all 0. The box query itself refuses null.
    block.SetDataBounds(BoundsInt(-2, 5, 0, 2, 1, 1), 0, nullptr);
    EXPECT_TRUE(block.IsDataBounds(BoundsInt(-3, 5, 0, 3, 1, 1), 0, block.GetBlockData()));
    EXPECT_FALSE(block.IsDataBounds(BoundsInt(-3, 5, 0, 3, 1, 1), 0, nullptr));
}

TEST_F(SceneBlock, QueriesBoxesHalfOutsideAndMirrored) {
    // A 3 x 2 box from (-1, 6) reaches one column past the block: cells (-1..1, 6..7).
    const BoundsInt half(-1, 6, 0, 3, 2, 1);
    // Negative sizes run back from the position: x from 2 - 3 = -1 up to but not including 2, y
    // from 6 to 7. These are the same cells as in the first box.
    const BoundsInt mirrored(2, 8, 0, -3, -2, 1);
    for (const BoundsInt& box : {half, mirrored}) {
        std::vector<int> seen;
        auto record = [&](bool answer) {
            // The answer is captured by value because it is a parameter that is gone once the
            // outer lambda returns, while the list lives on in the loop body.
            return [&seen, answer](const VIror::SceneBlock&, int index) {
                seen.push_back(index);
                return answer;
            };
        };
        EXPECT_FALSE(block.IsDataBoundsFuncAny(box, record(false)));
        EXPECT_EQ(seen, (std::vector<int>{6, 7, 10, 11}));  // rows from the lower y, outside cells skipped
        seen.clear();
        // Cells outside the block are skipped and do not count as failures here, unlike in
        // IsDataBounds below.
        EXPECT_TRUE(block.IsDataBoundsFuncAll(box, record(true)));
        EXPECT_EQ(seen, (std::vector<int>{6, 7, 10, 11}));
        seen.clear();
        EXPECT_TRUE(block.IsDataBoundsFuncAny(box, [&](const VIror::SceneBlock& b, int index) {
            seen.push_back(index);
            return (*b.GetBlockData())[size_t(index)] == 10;
        }));
        // The search stops at the first match, so index 11 is not visited.
        EXPECT_EQ(seen, (std::vector<int>{6, 7, 10}));
        EXPECT_FALSE(block.IsDataBoundsFuncAll(box, [](const VIror::SceneBlock&, int index) { return index < 7; }));

        const ByteArray zeros = std::make_shared<std::vector<uint8_t>>(12, 0);
        EXPECT_FALSE(block.IsDataBounds(box, 0, zeros));  // the outside cells fail
        // A box of zero width has no cell that could fail, so the answer is true.
        EXPECT_TRUE(block.IsDataBounds(BoundsInt(box.position, {0, box.size.y, 1}), 0, zeros));  // empty
    }
    VIror::SceneBlock empty;
    int calls = 0;
    auto count = [&](const VIror::SceneBlock&, int) {
        ++calls;
        return false;
    };
    // With no cells to visit, "all" is true and "any" is false, and the callback is not called.
    EXPECT_TRUE(empty.IsDataBoundsFuncAll(half, count));
    EXPECT_FALSE(empty.IsDataBoundsFuncAny(half, count));
    EXPECT_EQ(calls, 0);
}

TEST_F(SceneBlock, SetDataBoundsGoesThroughTheVirtualSetData) {
    struct Recording : VIror::SceneBlock {
        std::vector<Vector3Int> cells;
        // Notes each cell and then passes the write on, so both the order of calls and the
        // resulting bytes can be checked.
        void SetData(Vector3Int pos, uint8_t dataType, const ByteArray& blockData) override {
            cells.push_back(pos);
            VIror::SceneBlock::SetData(pos, dataType, blockData);
        }
    } recording;
    Load(recording, Record(0, 0, 3, 3, std::vector<uint8_t>(9, 1)));
    // A height of -2 from y 2 covers rows 0 and 1. With columns 1 and 2 and a width of 3, the
    // indexes cleared are 1, 2, 4 and 5, row by row from the lower y.
    recording.SetDataBounds(BoundsInt(1, 2, 0, 2, -2, 1), 0, nullptr);
    EXPECT_EQ(recording.cells, (std::vector<Vector3Int>{{1, 0}, {2, 0}, {1, 1}, {2, 1}}));
    EXPECT_EQ(*recording.GetBlockData(), (std::vector<uint8_t>{1, 0, 0, 1, 0, 0, 1, 1, 1}));
}

TEST_F(SceneBlock, UnloadedAnswersLikeNew) {
    VIror::SceneBlock fresh;
    // Unloading a block that was never loaded is allowed and changes nothing.
    fresh.Unload();
    block.Unload();
    for (VIror::SceneBlock* b : {&fresh, &block}) {
        EXPECT_EQ(b->GetStartPosition(), Vector3Int());
        EXPECT_EQ(b->GetSize(), Vector3Int());
        EXPECT_FALSE(b->GetBlockData());
        EXPECT_FALSE(b->IsValid({0, 0}));
        EXPECT_EQ(b->GetRawData({0, 0}), -1);
        EXPECT_EQ(b->GetPositionFromIndex(0), Vector3Int());
        // The layer is long enough and holds the value asked for, so only the block's missing size
        // can make the query false and stop the write.
        auto layer = std::make_shared<std::vector<uint8_t>>(4, 0);
        EXPECT_FALSE(b->IsData({0, 0}, 0, layer));
        b->SetData({0, 0}, 5, layer);
        EXPECT_EQ(*layer, std::vector<uint8_t>(4, 0));
    }
}

TEST_F(SceneBlock, CopiesAreSeparateAndTheLayerIsShared) {
    const ByteArray copy = VIror::SceneBlock::GetCopyData(block.GetBlockData());
    (*copy)[0] = 42;
    EXPECT_EQ(block.GetRawData({-3, 5}), 0);
    // Copying null gives null, not an empty array.
    EXPECT_FALSE(VIror::SceneBlock::GetCopyData(nullptr));

    // The finder keeps the block's own array: an edit is seen by the next search.
    Load(block, Record(10, 20, 3, 1, {0, 0, 0}));
    VIror::AstartFinder finder;
    ASSERT_TRUE(finder.LoadData(block.GetSize().x, block.GetSize().y, block.GetBlockData()));
    auto param = std::make_shared<VIror::AstartParam>();
    // A cell holding 1 gets weight -1, which closes it to the search, and other cells cost nothing
    // extra.
    param->WeightFunc = [](const ByteArray& layer, int index) { return (*layer)[size_t(index)] == 1 ? -1 : 0; };
    finder.SetAstartParam(param);
    // The finder counts cells from (0, 0), while the block counts from its start (10, 20). The
    // path covers all three cells of the single row.
    EXPECT_EQ(finder.Find({0, 0}, {2, 0}, 100), 3u);
    // Block cell (11, 20) is the finder's (1, 0), the middle of the row. A single row offers no
    // way round it, so the next search finds nothing, although the finder was not loaded again.
    block.SetData({11, 20}, VIror::SceneBlock::DataBlock, block.GetBlockData());
    EXPECT_EQ(finder.Find({0, 0}, {2, 0}, 100), 0u);
}
