#pragma once
// A run-wide count of world-placement changes: it moves on whenever a transform whose world
// matrix was read since its last change (or one above it) changes again. A cache derived from
// many objects' placements keeps the count it was built at, and while the count stands, every
// matrix it read is unchanged. Main thread.
namespace engine {

unsigned PlacementEpoch();

}  // namespace engine
