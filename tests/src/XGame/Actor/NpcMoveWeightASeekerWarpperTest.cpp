#include <gmock/gmock.h>

#include <climits>
#include <cstring>
#include <limits>

#include "VIror/Scene/AStart/SceneBlock.h"
#include "XGame/Actor/NpcMoveWeightASeekerWarpper.h"
#include "common/SceneFixture.h"

using engine::EaseType;
using engine::Vector3;
using engine::Vector3Int;
using VIror::NpcMoveWeightASeekerWarpper;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(NpcWeight, TileAndSafetyCombineBySign) {
    struct Case {
        int tile, safety, weight;
    };
    const Case cases[] = {
        {3, 5, 5},   {3, 0, 3},     {0, -1, -1},          {-1, 8, -1},         {-2, -7, -7},
        {20, 100000, 100000},       {0, 0, 0},            {INT_MIN, 9, INT_MIN}, {4, INT_MIN, INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NpcMoveWeightASeekerWarpper::CombineWeights(c.tile, c.safety), c.weight) << c.tile << " " << c.safety;
}

std::string BlockRecord(int sizeX, int sizeY) {
    std::string out(16 + static_cast<size_t>(sizeX * sizeY), '\1');
    const int32_t head[4] = {0, 0, sizeX, sizeY};
    std::memcpy(out.data(), head, sizeof head);
    return out;
}

class WalkTime : public testing_support::SceneTest {
protected:
    VIror::TilemapScene* scene = nullptr;
    std::string data = BlockRecord(10, 10);
    void SetUp() override {
        SceneTest::SetUp();
        scene = MakeScene("Town", true, &data);
    }
    void SetByte(Vector3 local, uint8_t v) {
        VIror::SceneBlock* b = scene->GetSceneBlock();
        (*b->GetBlockData())[static_cast<size_t>(b->GetIndexFromPosition(scene->LocalToCell(local)))] = v;
    }
};

TEST_F(WalkTime, PathEstimates) {
    NpcMoveWeightASeekerWarpper w(scene);
    const Vector3 o = scene->CellToLocalCenter({3, 3, 0});
    const std::vector<Vector3> six = {o, o + Vector3{2, 0, 0}, o + Vector3{2, 4, 0}};
    struct Case {
        const char* name;
        Vector3 from;
        std::vector<Vector3> path;
        float speed, threshold, duration, seconds;
    };
    const Case cases[] = {
        // Standing on the first point skips it: 2 + 4 units at 2 per second.
        {"Plain", o, six, 2, 0, -1, 3},
        // Off the path: walk to its nearest point first (1 unit), then on.
        {"FromAside", o + Vector3{2, -1, 0}, six, 2, 0, -1, 2.5f},
        // The slow-down refines a segment inside its ramp by the speeds at both ends.
        {"Refined", o, {o, o + Vector3{1, 0, 0}}, 1, 0.5f, 2, 2.0f / 1.75f},
        // Past the ramp the full slow-down applies: 4 units at half speed after the first 2.
        {"PastTheRamp", o, {o, o + Vector3{0.5f, 0, 0}, o + Vector3{4.5f, 0, 0}}, 1, 0.5f, 0.1f, -1},
        {"ZeroLengthSegments", o, {o, o, o + Vector3{1, 0, 0}, o + Vector3{1, 0, 0}}, 1, 0, -1, 1},
        {"SpeedZero", o, six, 0, 0, -1, kInf},
        {"AllSpeedTakenAway", o, {o, o + Vector3{1, 0, 0}, o + Vector3{2, 0, 0}}, 1, 1, 0.01f, kInf},
        {"NoPoints", o, {}, 1, 0, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float t = w.CalPathDuration(c.from, c.path, c.speed, 1, 1, c.threshold, c.duration, EaseType::Linear);
        if (c.seconds >= 0) {
            EXPECT_FLOAT_EQ(t, c.seconds);
        } else {
            // First segment inside the ramp, then full effect: 4 / 0.5 = 8 s for the second.
            EXPECT_GT(t, 8.0f);
            EXPECT_LT(t, 9.0f);
        }
    }
}

TEST_F(WalkTime, BuildingAndRegionCellsUseTheirOwnSpeedOnlyWithARoadFactor) {
    NpcMoveWeightASeekerWarpper w(scene);
    const Vector3 o = scene->CellToLocalCenter({3, 3, 0});
    const std::vector<Vector3> path = {o, o + Vector3{1, 0, 0}};
    SetByte(o, VIror::SceneBlock::DataBlockBuilding);
    EXPECT_FLOAT_EQ(w.CalPathDuration(o, path, 2, 1, 0.25f, 0, -1, EaseType::Linear), 0.5f);   // road factor 1
    EXPECT_FLOAT_EQ(w.CalPathDuration(o, path, 2, 3, 0.25f, 0, -1, EaseType::Linear), 2.0f);   // 2 * 0.25
    SetByte(o, VIror::SceneBlock::DataBlockUnlockRegion);
    EXPECT_FLOAT_EQ(w.CalPathDuration(o, path, 2, 3, 0.5f, 0, -1, EaseType::Linear), 1.0f);
    SetByte(o, 1);  // neither, and off the home city no road
    EXPECT_FLOAT_EQ(w.CalPathDuration(o, path, 2, 3, 0.5f, 0, -1, EaseType::Linear), 0.5f);
}

TEST_F(WalkTime, AppointedWalks) {
    NpcMoveWeightASeekerWarpper w(scene);
    const Vector3 c = scene->CellToLocalCenter({2, 2, 0});
    EXPECT_EQ(w.CalAppointPathDuration(c, c, 1, 1, 1, 0, -1, EaseType::Linear), 0.0f);
    EXPECT_FLOAT_EQ(w.CalAppointPathDuration(c, c + Vector3{0.1f, 0, 0}, 2, 1, 1, 0, -1, EaseType::Linear), 0.05f);
    // Outside the block no search finds a path, blocking or not.
    EXPECT_EQ(w.CalAppointPathDuration(c, scene->CellToLocalCenter({30, 2, 0}), 1, 1, 1, 0, -1, EaseType::Linear), -1.0f);
    // Four cells along x: start, three centres, end; the centres lie 0.559 apart.
    const Vector3 e = scene->CellToLocalCenter({6, 2, 0});
    EXPECT_NEAR(w.CalAppointPathDuration(c, e, 1, 1, 1, 0, -1, EaseType::Linear), Vector3::Distance(c, e), 1e-4f);
}

}  // namespace
