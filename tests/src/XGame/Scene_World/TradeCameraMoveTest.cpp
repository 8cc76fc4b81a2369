/*
 * Drives the trade camera's glide along a list of cells, frame by frame, and checks where it ends,
 * what it posts and which paths it refuses. The fixture builds a world, puts the mover on the
 * world's object and counts stop events; a test then calls MovePath, runs frames and compares the
 * camera's centre with the mover's last position. The mover needs its scene set before it accepts
 * a path. The stop event's name is static, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "VIror/Core/Event/EventManager.h"
#include "WorldSceneFixture.h"
#include "XGame/Scene_World/TradeCameraMove.h"
#include "common/ExpectNear.h"

using engine::Vector3;
using engine::Vector3Int;
using VIror::TradeCameraMove;

namespace {

class TradeCameraMoveTest : public testing_support::WorldSceneTest {
protected:
    TradeCameraMove* mover = nullptr;
    int stops = 0;

    void SetUp() override {
        WorldSceneTest::SetUp();
        // The block spans cells -20 to 39 on both axes, so the paths below, with coordinates from
        // 0 to 20, stay inside it.
        auto d = testing_support::WorldSceneData::Empty(-20, -20, 60, 60);
        d.sections = {{3}};
        MakeWorld(d, testing_support::TradeData());
        mover = world->GetGameObject()->AddComponent<TradeCameraMove>();
        mover->SetCurrentScene(world);
        // The listener is tied to the name as it is now. A test that changes CameraMoveStop later
        // no longer raises this counter.
        mover->GetEventManager()->AddEventListener(TradeCameraMove::CameraMoveStop,
                                                   VIror::EventCallback1([this](VIror::EventContext*) { ++stops; }));
    }
    Vector3 Camera() const { return world->GetSceneCamera()->GetCenter(); }
    // Runs frames until the move ends or the limit passes; answers the frames run.
    int RunUntilStopped(int limit = 2000) {
        // The limit keeps a move that never ends from hanging the run; callers see it because
        // IsMoving() is still true.
        int n = 0;
        while (mover->IsMoving() && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
};

}  // namespace

TEST_F(TradeCameraMoveTest, GlidesAlongTheCellsAndStopsWithinAUnitOfTheEnd) {
    const std::vector<Vector3Int> path = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    const Vector3 end = world->CellToWorld({10, 10, 0});
    ASSERT_TRUE(mover->MovePath(path, 3.0f));
    Frames(1);
    const Vector3 first = Camera();
    // At 60 frames a second, speed 3 gives 3 / 60 = 0.05 units a frame. The segment runs in
    // direction (5, 2.5), so x gets 0.05 * 0.894 = 0.0447.
    EXPECT_NEAR(first.x - world->CellToWorld({0, 0, 0}).x, 3.0f / 60.0f * (5.0f / std::sqrt(5.0f * 5.0f + 2.5f * 2.5f)), 1e-3f)
        << "one frame's distance along the first segment";
    const int frames = RunUntilStopped();
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(stops, 1);
    const Vector3 last = mover->GetLastPosition();
    // Squared distance left. One frame earlier at least 1 unit remained and a frame covers 0.05,
    // so about 0.95 is left, 0.9025 squared, between both bounds.
    const float d2 = (last - end).x * (last - end).x + (last - end).y * (last - end).y;
    EXPECT_LT(d2, 1.0f);
    EXPECT_GT(d2, 0.8f) << "the camera stops before covering the last unit";
    EXPECT_EQ(Camera(), last);
    // Between moves the camera stays where it was pointed last.
    Frames(5);
    EXPECT_EQ(Camera(), last);
    EXPECT_GT(frames, 100);
}

TEST_F(TradeCameraMoveTest, StopEndsAMoveOnceAndPostsNothingWhileIdle) {
    mover->Stop();
    EXPECT_EQ(stops, 0);
    ASSERT_TRUE(mover->MovePath({{0, 0, 0}, {20, 0, 0}}, 2.0f));
    Frames(3);
    mover->Stop();
    mover->Stop();
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(mover->GetWalker().IsValid());
    const Vector3 at = Camera();
    Frames(3);
    EXPECT_EQ(Camera(), at);
    // The stop event goes by the name scripts set.
    const std::string saved = TradeCameraMove::CameraMoveStop;
    TradeCameraMove::CameraMoveStop = "Arrived";
    int arrived = 0;
    mover->GetEventManager()->AddEventListener("Arrived", VIror::EventCallback1([&](VIror::EventContext*) { ++arrived; }));
    ASSERT_TRUE(mover->MovePath({{0, 0, 0}, {4, 0, 0}}, 2.0f));
    mover->Stop();
    // Restored ahead of the checks, as the static name would otherwise carry over into later
    // tests.
    TradeCameraMove::CameraMoveStop = saved;
    EXPECT_EQ(arrived, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(TradeCameraMoveTest, AMoveEndingNearTheLastTargetStopsAtTheFirstStep) {
    // Makes the end cell the last position. The stop check measures from that position, not from
    // the camera, so the distance is 0 at the first step.
    mover->FinalizeMovement(world->CellToWorld({8, 8, 0}));
    ASSERT_TRUE(mover->MovePath({{0, 0, 0}, {8, 8, 0}}, 2.0f));
    Frames(1);
    EXPECT_FALSE(mover->IsMoving());
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(mover->GetLastPosition(), world->CellToWorld({8, 8, 0})) << "stopped without moving";
}

// A new mover has pointed the camera nowhere: a first move that ends near the world origin walks
// from wherever the camera is instead of stopping on the creation value.
TEST_F(TradeCameraMoveTest, TheFirstStepNeverStopsOnTheCreationValue) {
    world->GetSceneCamera()->LookAt({8, 3, 0});
    ASSERT_TRUE(mover->MovePath({{12, 4, 0}, {1, 0, 0}}, 2.0f));
    Frames(1);
    EXPECT_TRUE(mover->IsMoving());
    EXPECT_EQ(stops, 0);
    RunUntilStopped();
    EXPECT_EQ(stops, 1);
}

TEST_F(TradeCameraMoveTest, TwoMovesWithinOneWalkBothPathsFromTheFirstPoint) {
    ASSERT_TRUE(mover->MovePath({{0, 0, 0}, {6, 0, 0}}, 2.0f));
    Frames(10);
    ASSERT_TRUE(mover->MovePath({{6, 6, 0}, {0, 6, 0}}, 2.0f));
    const auto& points = *mover->GetWalker().GetPathList();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], world->CellToWorld({0, 0, 0}));
    EXPECT_EQ(points[3], world->CellToWorld({0, 6, 0}));
    // Ten frames at speed 2 had covered about 0.33 units; joining the second path drops that
    // progress.
    EXPECT_EQ(mover->GetWalker().GetDistance(), 0.0f) << "the walk restarts at the first point";
    // GetPath holds the latest call's cells only, while the walker's list holds the points of both
    // calls.
    EXPECT_EQ(mover->GetPath(), (std::vector<Vector3Int>{{6, 6, 0}, {0, 6, 0}}));
    RunUntilStopped();
    EXPECT_EQ(stops, 1);
}

TEST_F(TradeCameraMoveTest, RefusedPathsStartNoMove) {
    auto* idle = world->GetGameObject()->AddComponent<TradeCameraMove>();
    EXPECT_FALSE(idle->MovePath({{0, 0, 0}, {1, 0, 0}}, 2.0f)) << "no scene";
    EXPECT_FALSE(mover->MovePath({}, 2.0f));
    EXPECT_FALSE(mover->IsMoving());
    try {
        mover->MovePath({{3, 3, 0}}, 2.0f);
        ADD_FAILURE() << "a single cell must be refused";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Path must have a length of at least 2");
    }
    EXPECT_FALSE(mover->IsMoving());
    Frames(2);
    mover->Stop();
    EXPECT_EQ(stops, 0);
    // During a move one more cell makes a list of several points: accepted.
    ASSERT_TRUE(mover->MovePath({{0, 0, 0}, {5, 0, 0}}, 2.0f));
    // The length rule applies to the joined list: 2 points already there plus 1 make 3.
    EXPECT_TRUE(mover->MovePath({{5, 5, 0}}, 2.0f));
    EXPECT_EQ(mover->GetWalker().GetPathList()->size(), 3u);
}

TEST_F(TradeCameraMoveTest, TheStepRunsOncePerFrame) {
    ASSERT_TRUE(mover->MovePath({{0, 0, 0}, {20, 0, 0}}, 6.0f));
    Frames(1);
    const float after = mover->GetWalker().GetDistance();
    // Extra calls within the same frame must add nothing. Speed 6 moves 6 / 60 = 0.1 a frame, so
    // the next frame brings the distance to 0.2.
    mover->LateUpdate();
    mover->LateUpdate();
    EXPECT_EQ(mover->GetWalker().GetDistance(), after);
    Frames(1);
    EXPECT_NEAR(mover->GetWalker().GetDistance(), 2 * after, 1e-5f);
}
