#pragma once
// A posed instance of skeleton data: bones with local and world transforms, slots with their
// attachment and colour, the current skin. World transforms are in the skeleton's own space (the
// space of the object that draws it); the skeleton's scale flips it (negative scale mirrors).
// Main thread.
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Bone {
public:
    Bone(const BoneData& data, Bone* parent) : m_data(&data), m_parent(parent) { SetToSetupPose(); }
    const BoneData& GetData() const { return *m_data; }
    const std::string& GetName() const { return m_data->name; }
    Bone* GetParent() const { return m_parent; }

    // Local pose (degrees for angles).
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, shearX = 0, shearY = 0;
    // World transform: world = (a * lx + b * ly + worldX, c * lx + d * ly + worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    void SetToSetupPose() {
        x = m_data->x;
        y = m_data->y;
        rotation = m_data->rotation;
        scaleX = m_data->scaleX;
        scaleY = m_data->scaleY;
        shearX = m_data->shearX;
        shearY = m_data->shearY;
    }
    // From the local pose and the parent's world transform (the skeleton's for the root). Inline:
    // the skeleton's world pass runs it for every bone of every figure each frame.
    void UpdateWorldTransform(float skeletonX, float skeletonY, float skeletonScaleX, float skeletonScaleY) {
        constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
        const float rx = (rotation + shearX) * kDegToRad, ry = (rotation + 90.0f + shearY) * kDegToRad;
        const float la = std::cos(rx) * scaleX, lb = std::cos(ry) * scaleY;
        const float lc = std::sin(rx) * scaleX, ld = std::sin(ry) * scaleY;
        if (!m_parent) {
            a = la * skeletonScaleX;
            b = lb * skeletonScaleX;
            c = lc * skeletonScaleY;
            d = ld * skeletonScaleY;
            worldX = x * skeletonScaleX + skeletonX;
            worldY = y * skeletonScaleY + skeletonY;
            return;
        }
        const Bone& p = *m_parent;
        worldX = p.a * x + p.b * y + p.worldX;
        worldY = p.c * x + p.d * y + p.worldY;
        a = p.a * la + p.b * lc;
        b = p.a * lb + p.b * ld;
        c = p.c * la + p.d * lc;
        d = p.c * lb + p.d * ld;
    }
    float GetWorldRotationX() const;  // degrees
    float GetWorldScaleX() const;
    float GetWorldScaleY() const;
    void LocalToWorld(float localX, float localY, float& outX, float& outY) const {
        outX = a * localX + b * localY + worldX;
        outY = c * localX + d * localY + worldY;
    }

private:
    const BoneData* m_data;
    Bone* m_parent;
};

class Slot {
public:
    Slot(const SlotData& data, Bone& bone) : m_data(&data), m_bone(&bone) {}
    const SlotData& GetData() const { return *m_data; }
    const std::string& GetName() const { return m_data->name; }
    Bone& GetBone() const { return *m_bone; }
    Color color = Color::White();
    const std::shared_ptr<RegionAttachment>& GetAttachment() const { return m_attachment; }
    // Null empties the slot.
    void SetAttachment(std::shared_ptr<RegionAttachment> attachment) { m_attachment = std::move(attachment); }

private:
    const SlotData* m_data;
    Bone* m_bone;
    std::shared_ptr<RegionAttachment> m_attachment;
};

// A bone as scripts and long-lived holders keep it: its skeleton by weak reference and its index.
// Every access checks that the skeleton is still alive, so a handle kept past the skeleton (replaced
// or unloaded) answers null or a clear error instead of reading a freed bone.
class BoneRef {
public:
    BoneRef() = default;
    BoneRef(std::weak_ptr<Skeleton> skeleton, int index) : m_skeleton(std::move(skeleton)), m_index(index) {}
    // Null when the skeleton is gone, or for an empty handle.
    Bone* TryGet() const;
    // Throws engine::Error "attempt to use a bone of a destroyed skeleton" when TryGet is null.
    Bone& Get() const;
    const std::weak_ptr<Skeleton>& GetSkeleton() const { return m_skeleton; }
    int GetIndex() const { return m_index; }
    // The same bone of the same skeleton (two dead handles of one skeleton stay equal).
    bool operator==(const BoneRef& o) const {
        return m_index == o.m_index && !m_skeleton.owner_before(o.m_skeleton) && !o.m_skeleton.owner_before(m_skeleton);
    }

private:
    std::weak_ptr<Skeleton> m_skeleton;
    int m_index = -1;
};

struct SkeletonBounds {
    float x = 0, y = 0, width = 0, height = 0;
};

// Skeletons that handles reach (BoneRef) are held by shared_ptr.
class Skeleton : public std::enable_shared_from_this<Skeleton> {
public:
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    const SkeletonData& GetData() const { return *m_data; }
    const std::shared_ptr<const SkeletonData>& GetDataPtr() const { return m_data; }
    std::vector<Bone>& Bones() { return m_bones; }
    std::vector<Slot>& Slots() { return m_slots; }
    const std::vector<Slot>& Slots() const { return m_slots; }
    Bone* GetRootBone() { return m_bones.empty() ? nullptr : &m_bones[0]; }
    Bone* FindBone(std::string_view name);
    Slot* FindSlot(std::string_view name);
    // A handle of a bone of this skeleton; empty for null (and dead at once for a skeleton that no
    // shared_ptr holds).
    BoneRef RefOf(const Bone* bone);

    float x = 0, y = 0;
    float scaleX = 1, scaleY = 1;
    Color color = Color::White();

    void UpdateWorldTransform();
    void SetBonesToSetupPose();
    // Colours and setup attachments (looked up in the current skin, then the default skin).
    void SetSlotsToSetupPose();
    void SetToSetupPose() {
        SetBonesToSetupPose();
        SetSlotsToSetupPose();
    }

    const std::shared_ptr<Skin>& GetSkin() const { return m_skin; }
    // Takes a skin (null: none). Slots that showed an attachment of the old skin show the new skin's
    // attachment of the same name (or keep theirs when it has none); with no old skin, the setup
    // attachments that the new skin has are attached.
    void SetSkin(std::shared_ptr<Skin> skin);
    // False when the data has no skin of that name (the skin stays).
    bool SetSkin(std::string_view skinName);

    // The attachment of that name for the slot, from the current skin, then the default skin.
    std::shared_ptr<RegionAttachment> GetAttachment(int slotIndex, std::string_view name) const;
    std::shared_ptr<RegionAttachment> GetAttachment(std::string_view slotName, std::string_view name) const;
    // Puts attachment (null empties the slot) into the first slot named slotName and answers the name
    // of the attachment the slot held ("" when empty). Throws std::invalid_argument
    // "slotName cannot be null." for a null name and engine::Error "Slot not found: <name>" for a
    // name that no slot has.
    std::string SetAttachment(const char* slotName, std::shared_ptr<RegionAttachment> attachment);

    // The box of the attached regions' corners, in skeleton space; all zero when nothing is attached.
    SkeletonBounds GetBounds() const;

private:
    std::shared_ptr<const SkeletonData> m_data;
    std::vector<Bone> m_bones;
    std::vector<Slot> m_slots;
    std::shared_ptr<Skin> m_skin;
};

}  // namespace engine
