/*
 * Checks how float move weights become integer cell weights, and how a row of cells becomes the
 * points of a walk when a walkable object lies across it. The weight tests call the helper
 * functions directly and need no scene. The others share a fixture that builds an open block of 10
 * by 6 cells and can lay an object with a walking line over some of them. The merge tests hand in
 * ready-made rows of cells instead of searching, so their expected points depend on the merge
 * alone.
 */
#include <gmock/gmock.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "VIror/Core/AStart/ASeeker.h"
#include "VIror/Scene/AStart/SceneBlock.h"
#include "VIror/Scene/SceneObject/SceneObjectComp.h"
#include "XGame/Actor/NormalASeekerWarpper.h"
#include "XGame/Actor/detail/HomeCell.h"
#include "common/ExpectNear.h"
#include "common/SceneFixture.h"
#include "engine/physics2d/EdgeCollider2D.h"

using engine::Vector3;
using engine::Vector3Int;
using testing_support::ExpectNear;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Finite values beyond the int
// range stop at its ends: 2147483648 is one more than INT_MAX and becomes INT_MAX. NaN and both
// infinities give INT_MIN, so positive infinity ends at the opposite end from 1e20.
TEST(HomeCellWeight, FloatWeightsBecomeCellWeights) {
    const std::pair<float, int> table[] = {
        {2.9f, 2},         {-2.9f, -2},        {0.0f, 0},          {kInf, INT_MIN},
        {std::nanf(""), INT_MIN}, {-kInf, INT_MIN}, {1e20f, INT_MAX}, {-1e20f, INT_MIN},
        {2147483648.0f, INT_MAX}, {-2147483648.0f, INT_MIN},
    };
    for (auto [in, out] : table) EXPECT_EQ(VIror::detail::WeightFromFloat(in), out) << in;
}

// The weight is the third float, so a list of two has none and gives nullopt, just like a null
// tile. That differs from INT_MIN, which is a real weight that an infinite entry produces.
TEST(HomeCellWeight, ATileWithoutTheMoveWeightCountsAsNoTile) {
    using Res = VIror::MainSceneMgr::TileRes;
    EXPECT_EQ(VIror::detail::TileMoveWeight(nullptr), std::nullopt);
    Res shortRes;
    shortRes.fConfig = {5, 0.5f};  // priority and speed ratio only
    EXPECT_EQ(VIror::detail::TileMoveWeight(&shortRes), std::nullopt);
    Res full;
    full.fConfig = {5, 0.5f, 2.9f};
    EXPECT_EQ(VIror::detail::TileMoveWeight(&full), 2);
    full.fConfig[2] = kInf;
    EXPECT_EQ(VIror::detail::TileMoveWeight(&full), INT_MIN);
}

std::string OpenBlock(int sizeX, int sizeY) {
    // Four 32-bit integers (16 bytes) come first, then one byte of value 1 for each cell; 10 by 6
    // cells make 76 bytes.
    std::string out(16 + static_cast<size_t>(sizeX * sizeY), '\1');
    const int32_t head[4] = {0, 0, sizeX, sizeY};
    std::memcpy(out.data(), head, sizeof head);
    return out;
}

class NormalSeeker : public testing_support::SceneTest {
protected:
    VIror::TilemapScene* scene = nullptr;
    // MakeScene receives the address of this string, so it is a fixture member and not a local of
    // SetUp.
    std::string data = OpenBlock(10, 6);
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene("Town", true, &data);
    }
    // A walkable object over the box whose walking line runs through the given grid-local points.
    VIror::SceneObjectComp* Walkable(Vector3Int pos, Vector3Int size, const std::vector<Vector3>& line) {
        auto* go = engine::GameObject::Create("bridge", scene->GetGrid()->GetTransform());
        // The object stays inactive until its cell position, size and walkable flag are set, so it
        // becomes active with its full box in place.
        go->SetActive(false);
        auto* o = go->AddComponent<VIror::SceneObjectComp>();
        o->SetCellPos(pos);
        o->SetCellSize(size);
        o->SetIsWalkable(true);
        go->SetActive(true);
        auto* node = engine::GameObject::Create("render", go->GetTransform());
        auto* edge = node->AddComponent<engine::EdgeCollider2D>();
        std::vector<engine::Vector2> pts;
        for (const Vector3& p : line) {
            // The edge collider's points are in the render node's own space, so each grid-local
            // point goes through world space first.
            const Vector3 local = node->GetTransform()->InverseTransformPoint(scene->LocalToWorld(p));
            pts.push_back({local.x, local.y});
        }
        edge->SetPoints(pts);
        o->SetRenderNode(node);
        return o;
    }
    // The first n cells of row y, from x = 0; z holds a weight, as it does in the cells a search
    // returns.
    static std::vector<Vector3Int> Row(int n, int y, int weight = 0) {
        std::vector<Vector3Int> cells;
        for (int x = 0; x < n; ++x) cells.push_back({x, y, weight});
        return cells;
    }
    Vector3 C(int x, int y) const { return scene->CellToLocalCenter({x, y, 0}); }
};

TEST_F(NormalSeeker, OffTheHomeCityEveryCellCostsOne) {
    VIror::NormalASeekerWarpper w(scene);
    EXPECT_FALSE(w.GetSeeker()->CheckWeight());
    // 59 is the last index of the 60 cells.
    for (int index : {0, 17, 59}) EXPECT_EQ(w.CheckWeight(scene->GetSceneBlock()->GetBlockData(), index), 1);
    std::vector<Vector3Int> cells;
    ASSERT_TRUE(w.Search({0, 0, 0}, {4, 0, 0}, cells));
    // Both ends count: x = 0 to 4 is five cells.
    EXPECT_EQ(cells.size(), 5u);
    EXPECT_EQ(cells[2].z, 1);
}

TEST_F(NormalSeeker, MergeRoutesARunThroughTheObjectsLine) {
    // Cells 2..4 of a 7-cell path lie on the object; its line starts near cell 2 (given reversed,
    // so the merge has to turn it round).
    const std::vector<Vector3> line = {C(4, 1) + Vector3{0, 0.05f, 0}, C(3, 1) + Vector3{0, 0.1f, 0},
                                       C(2, 1) + Vector3{0, 0.05f, 0}};
    Walkable({2, 1, 0}, {3, 1, 1}, line);
    VIror::NormalASeekerWarpper w(scene);
    const Vector3 start = C(0, 1), end = C(6, 1);
    std::vector<Vector3> out;
    w.MergeCellList(start, end, Row(7, 1, 2), out);  // the cells' weight in z does not matter
    // Start, cell 1, three line points, cell 5 and end. The exact start and end stand in for the
    // centres of cells 0 and 6.
    ASSERT_EQ(out.size(), 7u);
    EXPECT_EQ(out[0], start);
    ExpectNear(out[1], C(1, 1));
    for (size_t k = 0; k < 3; ++k) ExpectNear(out[2 + k], line[2 - k]);
    ExpectNear(out[5], C(5, 1));
    EXPECT_EQ(out[6], end);

    // Run at the path's start: only the line's points ahead of the start point.
    out.clear();
    const std::vector<Vector3Int> row = Row(7, 1);
    const std::vector<Vector3Int> fromInside(row.begin() + 3, row.end());  // cells 3..6
    const Vector3 mid = C(3, 1) + Vector3{0, 0.1f, 0};
    // The walk begins on the line's middle point, so of the object's cells 3 and 4 only the line
    // point at cell 4 is still to come, followed by cell 5 and the end.
    w.MergeCellList(mid, end, fromInside, out);
    ASSERT_EQ(out.size(), 4u);
    ExpectNear(out[1], line[0]);  // the point at cell 4; the cell-2 and cell-3 points lie behind
    ExpectNear(out[2], C(5, 1));
    ASSERT_EQ(out.back(), end);
}

TEST_F(NormalSeeker, MergeTakesTheCentreOfASingleCellObjectAtThePathsEnd) {
    Walkable({4, 1, 0}, {1, 1, 1}, {C(4, 1), C(4, 1) + Vector3{0.1f, 0, 0}});
    VIror::NormalASeekerWarpper w(scene);
    std::vector<Vector3> out;
    const Vector3 start = C(0, 1), end = C(4, 1) + Vector3{0.05f, 0.02f, 0};
    w.MergeCellList(start, end, Row(5, 1), out);
    // Five cells give six points here: the object's cell adds its centre and the exact end follows
    // it, while the line's second point does not appear.
    ASSERT_EQ(out.size(), 6u);
    ExpectNear(out[4], C(4, 1));
    EXPECT_EQ(out[5], end);
}

TEST_F(NormalSeeker, MergeIgnoresALineThatBeginsFartherAwayThanTheRunIsLong) {
    // The object covers cells 2..3 but its line begins far off at cell (8, 4).
    Walkable({2, 1, 0}, {2, 1, 1}, {C(8, 4), C(8, 5)});
    VIror::NormalASeekerWarpper w(scene);
    std::vector<Vector3> out;
    w.MergeCellList(C(0, 1), C(5, 1), Row(6, 1), out);
    // start, cell 1, the run's last cell (3), cell 4, end.
    ASSERT_EQ(out.size(), 5u);
    ExpectNear(out[2], C(3, 1));
    ExpectNear(out[3], C(4, 1));
}

}  // namespace
