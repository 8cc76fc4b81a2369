/*
 * Keeps a position on a polyline as a travelled distance plus the segment that holds it. The
 * segment's index, start distance and length describe one segment and must change together, which
 * SetPath, NextSegment and PrevSegment see to. SetDistance steps between neighbouring segments
 * until the distance fits, and the closest-point searches end in MoveToSegment, which in turn ends
 * in SetDistance. Position and tangent are computed from this state on request.
 */
#include "VIror/Core/AStart/APathSegmentList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include "engine/lua/Register.h"

namespace VIror {

namespace {

using engine::Vector3;

constexpr float Infinity = std::numeric_limits<float>::infinity();

// Where `p` projects onto the line through a and b, as a multiple of b - a (not clamped); 0 for a
// segment too short to have a direction.
float ClosestPointFactor(Vector3 a, Vector3 b, Vector3 p) {
    const Vector3 d = b - a;
    const float len2 = d.SqrMagnitude();
    // The limit is on the squared length, so segments up to about 0.001 long count as points; this
    // also avoids a division by zero.
    if (len2 <= 1e-6f) return 0.0f;
    return Vector3::Dot(d, p - a) / len2;
}

// Squared distance from p to the segment a-b, and the unclamped factor of its closest point.
float SegmentDistance2(Vector3 a, Vector3 b, Vector3 p, float& factor) {
    factor = ClosestPointFactor(a, b, p);
    // Clamping makes a point beyond an end measure to that end. From (0,0,0) to (10,0,0) with p at
    // (15,0,0) the factor is 1.5, the closest point is (10,0,0) and the result is 25.
    const Vector3 closest = a + (b - a) * std::clamp(factor, 0.0f, 1.0f);
    return (closest - p).SqrMagnitude();
}

}  // namespace

const Vector3& APathSegmentList::Point(int i) const {
    // PointCount dereferences the path, so callers must have ruled out a null one. The size is
    // read afresh on each call because the list is shared and may have changed.
    if (i < 0 || i >= PointCount()) throw std::out_of_range("path point index out of range");
    return (*path)[static_cast<size_t>(i)];
}

void APathSegmentList::RequirePath() const {
    if (!path) throw std::logic_error("PathInterpolator is not valid");
}

void APathSegmentList::SetPath(std::shared_ptr<PointList> newPath) {
    if (newPath && newPath->size() < 2) throw std::invalid_argument("Path must have a length of at least 2");
    path = std::move(newPath);
    currentDistance = 0;
    distanceToSegmentStart = 0;
    segmentIndex = 0;
    if (!path) {
        // With an infinite total, SetDistance has no upper limit to clamp to while there is no
        // path.
        currentSegmentLength = Infinity;
        totalDistance = Infinity;
        return;
    }
    // For the points (0,0,0), (3,0,0), (3,4,0) the first segment is 3 long and the total is 7.
    currentSegmentLength = Vector3::Distance(Point(0), Point(1));
    totalDistance = 0;
    for (int i = 0; i + 1 < PointCount(); ++i) totalDistance += Vector3::Distance(Point(i), Point(i + 1));
}

Vector3 APathSegmentList::GetPosition() const {
    RequirePath();
    // Repeated points give a segment of no length, which would divide by zero; its start is used
    // instead. The clamp below absorbs rounding from the running sums.
    float f = currentSegmentLength > 0.0001f ? (currentDistance - distanceToSegmentStart) / currentSegmentLength : 0.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    const Vector3& a = Point(segmentIndex);
    const Vector3& b = Point(segmentIndex + 1);
    return a + (b - a) * f;
}

Vector3 APathSegmentList::GetEndPoint() const {
    RequirePath();
    return Point(PointCount() - 1);
}

Vector3 APathSegmentList::GetTangent() const {
    RequirePath();
    return Point(segmentIndex + 1) - Point(segmentIndex);
}

void APathSegmentList::SetDistance(float value) {
    currentDistance = std::clamp(value, 0.0f, totalDistance);
    if (!path) return;
    while (distanceToSegmentStart > currentDistance && segmentIndex > 0) PrevSegment();
    // Strictly greater, so a distance exactly on a joint stays in the segment it was reached from,
    // and the tangent there depends on the direction of travel. With segments 3 and 4 long,
    // distance 5 steps to segment 1, which starts at 3, and the position lies halfway along it.
    while (currentDistance > distanceToSegmentStart + currentSegmentLength && segmentIndex < PointCount() - 2)
        NextSegment();
}

void APathSegmentList::NextSegment() {
    // Add the length of the segment being left before it is overwritten.
    distanceToSegmentStart += currentSegmentLength;
    ++segmentIndex;
    currentSegmentLength = Vector3::Distance(Point(segmentIndex + 1), Point(segmentIndex));
}

void APathSegmentList::PrevSegment() {
    --segmentIndex;
    // The reverse order of NextSegment: the start moves back by the length of the segment being
    // entered, so that length must be measured first.
    currentSegmentLength = Vector3::Distance(Point(segmentIndex + 1), Point(segmentIndex));
    distanceToSegmentStart -= currentSegmentLength;
}

void APathSegmentList::GetRemainingPath(PointList& buffer) const {
    RequirePath();
    // At the end of the path this is also the last point, which the loop then appends again.
    buffer.push_back(GetPosition());
    for (int i = segmentIndex + 1; i < PointCount(); ++i) buffer.push_back(Point(i));
}

void APathSegmentList::MoveToSegment(int index, float fractionAlongSegment) {
    if (!path) return;
    // There is one segment fewer than points: three points allow index 0 and 1.
    if (index < 0 || index >= PointCount() - 1) throw std::out_of_range("index: no such segment");
    while (segmentIndex > index) PrevSegment();
    while (segmentIndex < index) NextSegment();
    // A fraction of 1 stays in this segment, since SetDistance steps on only past its end.
    SetDistance(distanceToSegmentStart + std::clamp(fractionAlongSegment, 0.0f, 1.0f) * currentSegmentLength);
}

void APathSegmentList::MoveToClosestPoint(Vector3 point) {
    if (!path) return;
    float best = Infinity;
    float bestFactor = 0;
    int bestSegment = 0;
    for (int i = 0; i + 1 < PointCount(); ++i) {
        float factor = 0;
        const float d2 = SegmentDistance2(Point(i), Point(i + 1), point, factor);
        if (d2 < best) {
            best = d2;
            bestFactor = factor;
            bestSegment = i;
        }
    }
    MoveToSegment(bestSegment, bestFactor);
}

void APathSegmentList::MoveToLocallyClosestPoint(Vector3 point, bool allowForwards, bool allowBackwards) {
    if (!path) return;
    auto dist2 = [&](int i) { return (Point(i) - point).SqrMagnitude(); };
    // Compares corner points only, and stops at the last segment so that a segment end always
    // exists. Equal distances keep walking, which carries it across repeated points.
    if (allowForwards) {
        while (segmentIndex < PointCount() - 2 && dist2(segmentIndex + 1) <= dist2(segmentIndex)) NextSegment();
    }
    if (allowBackwards) {
        while (segmentIndex > 0 && dist2(segmentIndex - 1) <= dist2(segmentIndex)) PrevSegment();
    }
    // The walk leaves the chosen corner at the start of the current segment, so the nearest point
    // may lie on either segment touching it. The flags limit only the walk: this step can still go
    // back one segment. A tie keeps the current one.
    float factorA = 0, factorB = 0;
    float distA = Infinity, distB = Infinity;
    if (segmentIndex > 0) distA = SegmentDistance2(Point(segmentIndex - 1), Point(segmentIndex), point, factorA);
    if (segmentIndex < PointCount() - 1)
        distB = SegmentDistance2(Point(segmentIndex), Point(segmentIndex + 1), point, factorB);
    if (distA < distB) MoveToSegment(segmentIndex - 1, factorA);
    else MoveToSegment(segmentIndex, factorB);
}


ENGINE_REGISTER(APathSegmentList) {
    using P = APathSegmentList;
    engine::lua::Class<P>("VIror.APathSegmentList")
        .Constructor<>()
        .Property("PathList", &P::GetPathList)
        .Property("position", &P::GetPosition)
        .Property("endPoint", &P::GetEndPoint)
        .Property("tangent", &P::GetTangent)
        .Property("remainingDistance", &P::GetRemainingDistance, &P::SetRemainingDistance)
        .Property("distance", &P::GetDistance, &P::SetDistance)
        .Property("segmentIndex", &P::GetSegmentIndex)
        .Property("valid", &P::IsValid)
        .Method("SetPath", &P::SetPath)
        .Method("GetRemainingPath", [](const P& p, const engine::lua::SharedList<engine::Vector3>& buffer) {
            if (!buffer) throw engine::Error("APathSegmentList.GetRemainingPath: the buffer is nil");
            p.GetRemainingPath(*buffer);
        })
        .Method("MoveToSegment", &P::MoveToSegment)
        .Method("MoveToClosestPoint", &P::MoveToClosestPoint)
        .Method("MoveToLocallyClosestPoint", &P::MoveToLocallyClosestPoint);
}

}  // namespace VIror
