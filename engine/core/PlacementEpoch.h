#pragma once
// A run-wide count of world-placement changes: it moves on whenever a transform whose world
// matrix was read since its last change (or one above it) changes again. A cache derived from
// many objects' placements keeps the count it was built at, and while the count stands, every
// matrix it read is unchanged. Main thread.
#include <cstdint>
#include <span>

namespace engine {

class Transform;

unsigned PlacementEpoch();

// The change log of followed transforms (Transform::FollowPlacement), for a cache of many objects
// that wants to redo only what moved. A followed transform is logged when its world placement
// changes after its matrix was read (its own values, a parent's, or its parent itself) and when a
// collider of its object changes shape or is enabled, disabled or destroyed. Entries are only
// addresses (they may name a transform destroyed since). The log holds a bounded number of
// entries: a reader keeps its position, and one that fell behind the oldest kept entry must take
// everything again.
std::uint64_t PlacementLogEnd();
// The entries from position from to PlacementLogEnd(); false when some of them were dropped.
bool PlacementLogSince(std::uint64_t from, std::span<const Transform* const>& entries);
// Logs t when it is followed.
void NotePlacementChange(const Transform* t);

}  // namespace engine
