#pragma once
#include <limits>
#include <memory>
#include <vector>

#include "engine/math/Vector.h"

namespace VIror {

// Walks a polyline by travelled distance: a distance selects the segment that holds it, the
// interpolated position on it and the segment's direction. The polyline is held by reference and
// never altered; its owner must give the walker a new path (SetPath) rather than shorten it, but a
// shortened path makes reads throw std::out_of_range, never read past its end. Lengths are
// straight-line 3D distances. Main thread only.
class APathSegmentList {
public:
    using PointList = std::vector<engine::Vector3>;

    APathSegmentList() = default;
    virtual ~APathSegmentList() = default;

    // Starts walking `path` from its first point. Null empties the walker. A path of fewer than
    // 2 points throws std::invalid_argument and leaves the walker as it was.
    void SetPath(std::shared_ptr<PointList> path);

    // The point at the current distance. Throws std::logic_error without a path.
    virtual engine::Vector3 GetPosition() const;
    // The last point. Throws std::logic_error without a path.
    engine::Vector3 GetEndPoint() const;
    const std::shared_ptr<PointList>& GetPathList() const { return path; }
    // End minus start of the current segment, not normalised. Throws std::logic_error without a path.
    engine::Vector3 GetTangent() const;

    float GetRemainingDistance() const { return totalDistance - currentDistance; }
    void SetRemainingDistance(float value) { SetDistance(totalDistance - value); }
    float GetDistance() const { return currentDistance; }
    // Clamps to 0..total length and moves to the segment holding the distance, stepping from the
    // current segment. Without a path only the clamped value is stored.
    void SetDistance(float value);
    int GetSegmentIndex() const { return segmentIndex; }
    bool IsValid() const { return path != nullptr; }

    // Appends the current position, then every point after the current segment's start.
    // Throws std::logic_error without a path.
    void GetRemainingPath(PointList& buffer) const;
    // Moves to segment `index` at clamp(fraction, 0, 1) of its length. Nothing without a path;
    // std::out_of_range naming "index" when the segment does not exist.
    void MoveToSegment(int index, float fractionAlongSegment);
    // Moves to the point of the whole path nearest to `point` (the first segment wins ties).
    void MoveToClosestPoint(engine::Vector3 point);
    // Moves to the nearest point around the current segment, first walking forwards and/or
    // backwards while the next point is no farther from `point` than the current one.
    void MoveToLocallyClosestPoint(engine::Vector3 point, bool allowForwards, bool allowBackwards);

protected:
    virtual void PrevSegment();
    virtual void NextSegment();

private:
    const engine::Vector3& Point(int i) const;
    int PointCount() const { return static_cast<int>(path->size()); }
    void RequirePath() const;

    std::shared_ptr<PointList> path;
    float distanceToSegmentStart = 0;
    float currentDistance = 0;
    float currentSegmentLength = std::numeric_limits<float>::infinity();
    float totalDistance = std::numeric_limits<float>::infinity();
    int segmentIndex = 0;
};

}  // namespace VIror
