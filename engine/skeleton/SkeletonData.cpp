#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

void RegionAttachment::UpdateOffset() {
    const float hw = width * 0.5f * scaleX, hh = height * 0.5f * scaleY;
    const float cs = std::cos(rotation * kDegToRad), sn = std::sin(rotation * kDegToRad);
    const float corners[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
    for (int i = 0; i < 4; ++i) {
        offset[i * 2] = corners[i][0] * cs - corners[i][1] * sn + x;
        offset[i * 2 + 1] = corners[i][0] * sn + corners[i][1] * cs + y;
    }
}

void RegionAttachment::ComputeWorldVertices(float a, float b, float c, float d, float worldX, float worldY,
                                            float out[8]) const {
    for (int i = 0; i < 8; i += 2) {
        out[i] = a * offset[i] + b * offset[i + 1] + worldX;
        out[i + 1] = c * offset[i] + d * offset[i + 1] + worldY;
    }
}

void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<RegionAttachment> attachment) {
    if (slotIndex < 0) return;
    if (static_cast<size_t>(slotIndex) >= m_slots.size()) m_slots.resize(static_cast<size_t>(slotIndex) + 1);
    m_slots[static_cast<size_t>(slotIndex)][name] = std::move(attachment);
}

const std::shared_ptr<RegionAttachment>* Skin::GetAttachment(int slotIndex, std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= m_slots.size()) return nullptr;
    const SlotMap& m = m_slots[static_cast<size_t>(slotIndex)];
    const auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

void Skin::AddSkin(const Skin& other) {
    for (size_t s = 0; s < other.m_slots.size(); ++s)
        for (const auto& [name, attachment] : other.m_slots[s]) SetAttachment(static_cast<int>(s), name, attachment);
}

void Skin::Clear() {
    for (SlotMap& m : m_slots) m.clear();
}

int Skin::GetAttachmentCount() const {
    size_t n = 0;
    for (const SlotMap& m : m_slots) n += m.size();
    return static_cast<int>(n);
}

void KeyTrack::Evaluate(float t, float* out) const {
    const size_t n = times.size();
    const size_t w = static_cast<size_t>(width);
    if (n == 0) {
        std::fill(out, out + w, 0.0f);
        return;
    }
    if (t <= times[0] || n == 1) {
        std::copy(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(w), out);
        return;
    }
    if (t >= times[n - 1]) {
        std::copy(values.end() - static_cast<std::ptrdiff_t>(w), values.end(), out);
        return;
    }
    // The last key at or before t.
    const size_t k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const float* v0 = values.data() + k * w;
    if (curves[k] == CurveType::Stepped) {
        std::copy(v0, v0 + w, out);
        return;
    }
    const float* v1 = v0 + w;
    const float span = times[k + 1] - times[k];
    const float f = span > 0 ? (t - times[k]) / span : 0.0f;
    for (size_t i = 0; i < w; ++i) out[i] = v0[i] + (v1[i] - v0[i]) * f;
}

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, float alpha) const {
    std::vector<Bone>& skeletonBones = skeleton.Bones();
    std::vector<Slot>& slots = skeleton.Slots();
    float v[4];
    for (const BoneTimeline& tl : this->bones) {
        Bone& bone = skeletonBones[static_cast<size_t>(tl.bone)];
        const BoneData& setup = bone.GetData();
        tl.keys.Evaluate(time, v);
        switch (tl.kind) {
            case BoneTimelineKind::Rotate: {
                // The shorter way round, so a mix never spins through a full turn.
                float delta = setup.rotation + v[0] - bone.rotation;
                delta -= 360.0f * std::floor(delta / 360.0f + 0.5f);
                bone.rotation += delta * alpha;
                break;
            }
            case BoneTimelineKind::Translate:
                bone.x += (setup.x + v[0] - bone.x) * alpha;
                bone.y += (setup.y + v[1] - bone.y) * alpha;
                break;
            case BoneTimelineKind::Scale:
                bone.scaleX += (setup.scaleX * v[0] - bone.scaleX) * alpha;
                bone.scaleY += (setup.scaleY * v[1] - bone.scaleY) * alpha;
                break;
        }
    }
    for (const ColorTimeline& tl : colors) {
        Slot& slot = slots[static_cast<size_t>(tl.slot)];
        tl.keys.Evaluate(time, v);
        Color& c = slot.color;
        c = Color(c.r + (v[0] - c.r) * alpha, c.g + (v[1] - c.g) * alpha, c.b + (v[2] - c.b) * alpha,
                  c.a + (v[3] - c.a) * alpha);
    }
    for (const AttachmentTimeline& tl : attachments) {
        // The last key passed in (lastTime, time], or at or before time on the first apply.
        int key = -1;
        for (size_t k = 0; k < tl.times.size(); ++k) {
            const float kt = tl.times[k];
            if (kt > time) break;
            if (lastTime < 0 || kt > lastTime || (lastTime > time && kt >= 0)) key = static_cast<int>(k);
        }
        if (key < 0 && lastTime > time)  // wrapped past the end: the last key after lastTime
            for (size_t k = 0; k < tl.times.size(); ++k)
                if (tl.times[k] > lastTime) key = static_cast<int>(k);
        if (key < 0) continue;
        Slot& slot = slots[static_cast<size_t>(tl.slot)];
        const std::string& keyed = tl.names[static_cast<size_t>(key)];
        if (keyed.empty()) {
            slot.SetAttachment(nullptr);
        } else if (!slot.GetAttachment() || slot.GetAttachment()->name != keyed) {
            slot.SetAttachment(skeleton.GetAttachment(tl.slot, keyed));
        }
    }
}

int SkeletonData::FindBoneIndex(std::string_view boneName) const {
    for (const BoneData& b : bones)
        if (b.name == boneName) return b.index;
    return -1;
}

int SkeletonData::FindSlotIndex(std::string_view slotName) const {
    for (const SlotData& s : slots)
        if (s.name == slotName) return s.index;
    return -1;
}

const Animation* SkeletonData::FindAnimation(std::string_view animationName) const {
    for (const Animation& a : animations)
        if (a.name == animationName) return &a;
    return nullptr;
}

std::shared_ptr<Skin> SkeletonData::FindSkin(std::string_view skinName) const {
    for (const auto& s : skins)
        if (s->GetName() == skinName) return s;
    return nullptr;
}

std::shared_ptr<Skin> SkeletonData::GetDefaultSkin() const { return FindSkin("default"); }

const EventData* SkeletonData::FindEvent(std::string_view eventName) const {
    for (const EventData& e : events)
        if (e.name == eventName) return &e;
    return nullptr;
}

}  // namespace engine
