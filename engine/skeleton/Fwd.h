#pragma once
// Forward declarations of the public classes of engine/skeleton (the skeletal animation runtime),
// for headers that only name them. Include the class's own header to use one.

namespace engine {

class AnimationState;
class Animation;
class Bone;
class Skeleton;
class SkeletonAnimation;
class SkeletonData;
class SkeletonDataAsset;
class SkeletonRenderer;
class Skin;
class Slot;
class TrackEntry;
struct RegionAttachment;

}  // namespace engine
