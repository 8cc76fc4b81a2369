#pragma once
// The setup data of a skeleton, shared by every skeleton made from it: bones, slots, skins of region
// attachments, events and animations. Read-only once loaded (SkeletonDataAsset parses it from our
// JSON format, docs/formats.md "Skeleton data"); skeletons and animation states hold it by
// shared_ptr. Main thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace engine {

class Material;
class Skeleton;

struct BoneData {
    int index = 0;
    std::string name;
    int parent = -1;  // index of the parent bone; -1 for the root
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;  // degrees for angles
};

struct SlotData {
    int index = 0;
    std::string name;
    int bone = 0;
    std::string attachmentName;  // the setup attachment; empty for none
    Color color = Color::White();
};

// A textured quad placed relative to its slot's bone. Built once by the loader; the corner offsets
// are precomputed so posing is four multiply-adds per corner.
struct RegionAttachment {
    std::string name;
    int atlas = 0;  // index of the atlas (and its material) the region is cut from
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    Color color = Color::White();
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // texture coordinates, v up
    // Corners in bone space, in the order bottom-left, top-left, top-right, bottom-right (x, y pairs).
    float offset[8] = {};
    void UpdateOffset();
    // The four corners in the space the bone's world transform maps into.
    void ComputeWorldVertices(float a, float b, float c, float d, float worldX, float worldY, float out[8]) const {
        for (int i = 0; i < 8; i += 2) {
            out[i] = a * offset[i] + b * offset[i + 1] + worldX;
            out[i + 1] = c * offset[i] + d * offset[i + 1] + worldY;
        }
    }
};

// Attachments by slot index and attachment name.
class Skin {
public:
    explicit Skin(std::string name) : m_name(std::move(name)) {}
    const std::string& GetName() const { return m_name; }
    void SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<RegionAttachment> attachment);
    // Null when the skin has none of that name for the slot.
    const std::shared_ptr<RegionAttachment>* GetAttachment(int slotIndex, std::string_view name) const;
    // Adds (or replaces by name) every attachment of other.
    void AddSkin(const Skin& other);
    // Empties the skin; its storage is kept for the next fill.
    void Clear();
    int GetAttachmentCount() const;
    using SlotMap = std::map<std::string, std::shared_ptr<RegionAttachment>, std::less<>>;
    const std::vector<SlotMap>& Slots() const { return m_slots; }

private:
    std::string m_name;
    std::vector<SlotMap> m_slots;
};

struct EventData {
    std::string name;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    std::string audioPath;
};

// One keyed event of an animation: its data and the values this key gives.
struct EventKey {
    float time = 0;
    const EventData* data = nullptr;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
};

enum class CurveType : std::uint8_t { Linear = 0, Stepped = 1 };

// Keys of N floats each; a key's curve shapes the way to the next key.
struct KeyTrack {
    int width = 1;  // floats per key
    std::vector<float> times;
    std::vector<float> values;  // width floats per key
    std::vector<CurveType> curves;
    // Writes width floats of the value at time t (the first key's before it, the last key's after it).
    void Evaluate(float t, float* out) const;
};

enum class BoneTimelineKind : std::uint8_t { Rotate = 0, Translate = 1, Scale = 2 };

struct BoneTimeline {
    int bone = 0;
    BoneTimelineKind kind = BoneTimelineKind::Rotate;
    KeyTrack keys;
};

struct ColorTimeline {
    int slot = 0;
    KeyTrack keys;  // r, g, b, a
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<float> times;
    std::vector<std::string> names;  // empty: no attachment
};

class Animation {
public:
    std::string name;
    float duration = 0;
    std::vector<BoneTimeline> bones;
    std::vector<ColorTimeline> colors;
    std::vector<AttachmentTimeline> attachments;
    std::vector<EventKey> events;  // sorted by time

    // Poses the skeleton at time (seconds into the animation), mixed with the current pose by
    // alpha (1 replaces it). Bone values are relative to the setup pose. Attachment keys are set when
    // they are passed between lastTime and time (all of them up to time when lastTime < 0), so an
    // attachment placed by hand stays until the animation keys that slot again.
    // The first apply lays the bone timelines out flat (below); their keys are read-only from then on
    // (a change in the number of bone timelines lays them out again). Each apply writes the key
    // positions into scratch kept here, so every skeleton sharing the data applies on one thread.
    void Apply(Skeleton& skeleton, float lastTime, float time, float alpha) const;

private:
    // The bone timelines as posing reads them: every timeline's values and curves in one array each,
    // and the key times that several timelines share stored (and searched per apply) once.
    struct FlatTimeline {
        int bone = 0;
        BoneTimelineKind kind = BoneTimelineKind::Rotate;
        std::uint32_t times = 0;   // index into m_timeSets
        std::uint32_t values = 0;  // first value in m_values (width floats per key)
        std::uint32_t curves = 0;  // first curve in m_curves
    };
    struct TimeSet {
        std::uint32_t first = 0, count = 0;  // key times in m_times
    };
    // Where a time falls in a time set: the key at or before it, the key after (the same one at
    // either end) and the fraction of the way between them.
    struct KeyAt {
        std::uint32_t key = 0, next = 0;
        float fraction = 0;
    };
    mutable std::vector<FlatTimeline> m_flat;
    mutable std::vector<TimeSet> m_timeSets;
    mutable std::vector<float> m_times, m_values;
    mutable std::vector<CurveType> m_curves;
    mutable std::vector<KeyAt> m_keyAt;  // per time set, filled by each apply
    void LayOut() const;
};

class SkeletonData {
public:
    std::string name;
    float width = 0, height = 0;
    std::string audioPath;
    std::vector<BoneData> bones;
    std::vector<SlotData> slots;
    std::vector<std::shared_ptr<Skin>> skins;  // "default" first when there is one
    std::vector<EventData> events;
    std::vector<Animation> animations;

    int FindBoneIndex(std::string_view boneName) const;
    int FindSlotIndex(std::string_view slotName) const;
    const Animation* FindAnimation(std::string_view animationName) const;
    // Null when no skin has that name.
    std::shared_ptr<Skin> FindSkin(std::string_view skinName) const;
    std::shared_ptr<Skin> GetDefaultSkin() const;
    const EventData* FindEvent(std::string_view eventName) const;
};

}  // namespace engine
