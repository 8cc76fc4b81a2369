/*
 * Checks a walker that keeps a position on a polyline as a segment index and a distance from the
 * start. Most tests use an L-shaped path of length 7 and move the walker by distance, by segment
 * and fraction, or to the point closest to a given one, then read back index, position and
 * distance. Others cover the states around a path: none set, one refused, and one its owner
 * shortens while the walker still holds it. The walker shares the point list instead of copying
 * it, and several tests rely on that.
 */
#include "VIror/Core/AStart/APathSegmentList.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using engine::Vector3;
using VIror::APathSegmentList;
using Points = APathSegmentList::PointList;

namespace {

// Segment 0 runs 3 units along x and segment 1 runs 4 units along y, so distances 0 to 3 lie on
// the first and 3 to 7 on the second. Each call makes a new list, so tests can change theirs
// freely.
std::shared_ptr<Points> Corner() { return std::make_shared<Points>(Points{{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}); }

}  // namespace

TEST(APathSegmentList, WalksByDistance) {
    struct Case {
        float distance;
        int segment;
        Vector3 position, tangent;
        // The distance after clamping to the path: 10 is stored as 7 and -1 as 0.
        float stored;
    };
    // Distance 5 lies 5 - 3 = 2 units into segment 1, giving (3, 2, 0). The tangent is the whole
    // segment vector, not a unit vector. Distance 3, the shared corner, belongs to the earlier
    // segment.
    const Case cases[] = {
        {5, 1, {3, 2, 0}, {0, 4, 0}, 5},  {10, 1, {3, 4, 0}, {0, 4, 0}, 7}, {-1, 0, {0, 0, 0}, {3, 0, 0}, 0},
        {3, 0, {3, 0, 0}, {3, 0, 0}, 3},  {1.5f, 0, {1.5f, 0, 0}, {3, 0, 0}, 1.5f},
        {7, 1, {3, 4, 0}, {0, 4, 0}, 7},
    };
    APathSegmentList walker;
    walker.SetPath(Corner());
    EXPECT_FLOAT_EQ(walker.GetRemainingDistance(), 7);
    for (const Case& c : cases) {
        walker.SetDistance(c.distance);
        EXPECT_EQ(walker.GetSegmentIndex(), c.segment) << c.distance;
        EXPECT_EQ(walker.GetPosition(), c.position) << c.distance;
        EXPECT_EQ(walker.GetTangent(), c.tangent) << c.distance;
        EXPECT_FLOAT_EQ(walker.GetDistance(), c.stored) << c.distance;
    }
    EXPECT_EQ(walker.GetEndPoint(), Vector3(3, 4, 0));
    // Going from 6 back to 1 crosses the corner in reverse, so the index must be able to fall as
    // well as rise.
    walker.SetDistance(6);
    walker.SetDistance(1);
    EXPECT_EQ(walker.GetSegmentIndex(), 0);
    // Two units before the end is 7 - 2 = 5 from the start.
    walker.SetRemainingDistance(2);
    EXPECT_FLOAT_EQ(walker.GetDistance(), 5);
    EXPECT_EQ(walker.GetPosition(), Vector3(3, 2, 0));
}

TEST(APathSegmentList, AZeroLengthSegmentSitsOnItsFirstPoint) {
    APathSegmentList walker;
    // Segment 0 joins two equal points, so its length is 0 and a fraction of it cannot be found by
    // dividing by that length. The position must still be a real point. Distance 1 then falls
    // halfway into segment 1, which is 2 long.
    walker.SetPath(std::make_shared<Points>(Points{{1, 1, 0}, {1, 1, 0}, {1, 3, 0}}));
    EXPECT_EQ(walker.GetPosition(), Vector3(1, 1, 0));
    walker.MoveToSegment(0, 0.5f);
    EXPECT_EQ(walker.GetSegmentIndex(), 0);
    EXPECT_EQ(walker.GetPosition(), Vector3(1, 1, 0));
    walker.SetDistance(1);
    EXPECT_EQ(walker.GetSegmentIndex(), 1);
    EXPECT_EQ(walker.GetPosition(), Vector3(1, 2, 0));
}

TEST(APathSegmentList, RejectsShortPathsAndKeepsTheOldOne) {
    APathSegmentList walker;
    EXPECT_FALSE(walker.IsValid());
    // Without a path the remaining distance is infinite, not 0, so it can't be mistaken for having
    // arrived.
    EXPECT_EQ(walker.GetRemainingDistance(), std::numeric_limits<float>::infinity());
    auto path = Corner();
    walker.SetPath(path);
    walker.SetDistance(5);
    for (size_t n : {size_t(0), size_t(1)}) {
        auto shortPath = std::make_shared<Points>(Points(n, Vector3(1, 1, 1)));
        EXPECT_THAT([&] { walker.SetPath(shortPath); },
                    ::testing::ThrowsMessage<std::invalid_argument>(::testing::HasSubstr("Path must have a length of at least 2")));
    }
    // The same pointer and the same position remain, so the length check has to come before any
    // state changes.
    EXPECT_EQ(walker.GetPathList(), path);
    EXPECT_EQ(walker.GetPosition(), Vector3(3, 2, 0));
    // Null is not treated as a short path: it is accepted and clears the walker.
    walker.SetPath(nullptr);
    EXPECT_FALSE(walker.IsValid());
    EXPECT_EQ(walker.GetRemainingDistance(), std::numeric_limits<float>::infinity());
    walker.SetDistance(-3);  // only stores the clamped value
    EXPECT_EQ(walker.GetDistance(), 0);
}

TEST(APathSegmentList, ReadsWithoutAPathOrPastAShortenedPathThrow) {
    APathSegmentList walker;
    EXPECT_THROW(walker.GetPosition(), std::logic_error);
    EXPECT_THROW(walker.GetTangent(), std::logic_error);
    EXPECT_THROW(walker.GetEndPoint(), std::logic_error);
    Points buffer;
    EXPECT_THAT([&] { walker.GetRemainingPath(buffer); },
                ::testing::ThrowsMessage<std::logic_error>(::testing::HasSubstr("PathInterpolator is not valid")));
    // Index 5 would throw if a path were set; without one, the moves return quietly while the
    // reads above throw.
    walker.MoveToSegment(5, 0.5f);  // no path: nothing
    walker.MoveToClosestPoint({1, 1, 1});
    walker.MoveToLocallyClosestPoint({1, 1, 1}, true, true);
    EXPECT_FALSE(walker.IsValid());

    auto path = Corner();
    walker.SetPath(path);
    walker.SetDistance(5);
    // Shrinking the shared list is visible to the walker at once, while its segment index still
    // says 1.
    path->resize(1);  // the owner broke the rule; reads stay inside the list
    EXPECT_THROW(walker.GetPosition(), std::out_of_range);
    EXPECT_THROW(walker.GetTangent(), std::out_of_range);
    // The end point is taken from the list as it is now, so the single point left counts as the
    // end.
    EXPECT_EQ(walker.GetEndPoint(), Vector3(0, 0, 0));
    path->clear();
    EXPECT_THROW(walker.GetEndPoint(), std::out_of_range);
}

TEST(APathSegmentList, GivesTheRemainingPath) {
    APathSegmentList walker;
    walker.SetPath(Corner());
    walker.SetDistance(5);
    Points buffer{{9, 9, 9}};
    // Appends the current position and then the points after it, leaving earlier entries in the
    // buffer alone.
    walker.GetRemainingPath(buffer);
    EXPECT_EQ(buffer, (Points{{9, 9, 9}, {3, 2, 0}, {3, 4, 0}}));
    buffer.clear();
    walker.SetDistance(1);
    walker.GetRemainingPath(buffer);
    EXPECT_EQ(buffer, (Points{{1, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
}

TEST(APathSegmentList, MovesToSegments) {
    APathSegmentList walker;
    walker.SetPath(Corner());
    // Half of segment 1 is 3 + 0.5 * 4 = 5.
    walker.MoveToSegment(1, 0.5f);
    EXPECT_FLOAT_EQ(walker.GetDistance(), 5);
    walker.MoveToSegment(0, 2.0f);  // fraction clamped
    EXPECT_FLOAT_EQ(walker.GetDistance(), 3);
    // The fraction is clamped to 0, which is the same corner as the end of segment 0. The distance
    // is 3 both times, but the requested segment is kept.
    walker.MoveToSegment(1, -1.0f);
    EXPECT_FLOAT_EQ(walker.GetDistance(), 3);
    EXPECT_EQ(walker.GetSegmentIndex(), 1);
    // Three points make two segments, so 2 is the first index past the end.
    for (int bad : {2, -1}) {
        EXPECT_THAT([&] { walker.MoveToSegment(bad, 0.5f); },
                    ::testing::ThrowsMessage<std::out_of_range>(::testing::HasSubstr("index")));
    }
}

TEST(APathSegmentList, MovesToTheClosestPoint) {
    struct Case {
        Vector3 point;
        int segment;
        float distance;
    };
    // The point (4, 1) projects onto segment 1 at (3, 1), which is 3 + 1 = 4 along the path.
    // Points beyond an end are held to it: (3, 9) gives 7 and (-5, 0) gives 0.
    const Case cases[] = {
        {{4, 1, 0}, 1, 4},    {{1, -2, 0}, 0, 1}, {{-5, 0, 0}, 0, 0},
        {{3, 9, 0}, 1, 7},    {{3, 0, 0}, 0, 3},  // equal distance to both segments: the first wins
    };
    APathSegmentList walker;
    walker.SetPath(Corner());
    for (const Case& c : cases) {
        walker.MoveToClosestPoint(c.point);
        EXPECT_EQ(walker.GetSegmentIndex(), c.segment) << c.point.x << "," << c.point.y;
        EXPECT_FLOAT_EQ(walker.GetDistance(), c.distance) << c.point.x << "," << c.point.y;
    }
}

TEST(APathSegmentList, MovesToTheLocallyClosestPoint) {
    // A zigzag: the point near its far end is only reached when walking forwards is allowed.
    auto path = std::make_shared<Points>(Points{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {4, 2, 0}, {4, 4, 0}});
    APathSegmentList walker;
    walker.SetPath(path);
    // The flags allow walking forwards and backwards, in that order. With both off the walker
    // stays on segment 0, whose nearest point is its end (2, 0).
    walker.MoveToLocallyClosestPoint({4, 3, 0}, false, false);
    EXPECT_EQ(walker.GetSegmentIndex(), 0);
    EXPECT_FLOAT_EQ(walker.GetDistance(), 2);
    // Each segment is 2 long and each one ahead comes closer to (4, 3), so the walk goes on to
    // segment 3 and stops at 3 * 2 + 1 = 7.
    walker.MoveToLocallyClosestPoint({4, 3, 0}, true, false);
    EXPECT_EQ(walker.GetSegmentIndex(), 3);
    EXPECT_FLOAT_EQ(walker.GetDistance(), 7);
    walker.MoveToLocallyClosestPoint({0.5f, 0, 0}, true, false);  // forwards only: stays near the end
    EXPECT_GE(walker.GetSegmentIndex(), 2);
    walker.MoveToLocallyClosestPoint({0.5f, 0, 0}, false, true);
    EXPECT_EQ(walker.GetSegmentIndex(), 0);
    EXPECT_FLOAT_EQ(walker.GetDistance(), 0.5f);
}
