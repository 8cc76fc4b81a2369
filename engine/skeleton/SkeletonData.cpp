/*
 * Holds the working parts of the shared skeleton data: region corners, skins, key tracks, and the
 * animations that write into a posed Skeleton. Animation::Apply first finds the current key for
 * each distinct set of key times, then mixes bones, slot colours and attachments towards the keyed
 * values. For bones it reads a flat copy of the timelines that LayOut makes on demand, and it
 * keeps its key positions in the animation itself, so one animation must not be applied from two
 * threads at once. The lookups by name at the end are linear scans.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>

#include "engine/skeleton/Skeleton.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
}

// Scales the corners about the region's centre, then rotates, then moves them by x and y, so it
// has to run again after a change to any of these. With width 10, height 4, scale 1, rotation 90,
// x 3 and y 0, the first corner (-5, -2) lands at (5, -5). The corner order is the one
// SkeletonAnimation::FinishFrame writes its texture coordinates in.
void RegionAttachment::UpdateOffset() {
    const float hw = width * 0.5f * scaleX, hh = height * 0.5f * scaleY;
    const float cs = std::cos(rotation * kDegToRad), sn = std::sin(rotation * kDegToRad);
    const float corners[4][2] = {{-hw, -hh}, {-hw, hh}, {hw, hh}, {hw, -hh}};
    for (int i = 0; i < 4; ++i) {
        offset[i * 2] = corners[i][0] * cs - corners[i][1] * sn + x;
        offset[i * 2 + 1] = corners[i][0] * sn + corners[i][1] * cs + y;
    }
}

// Grows the slot list as needed and replaces an attachment of the same name; a negative slot index
// is ignored.
void Skin::SetAttachment(int slotIndex, const std::string& name, std::shared_ptr<RegionAttachment> attachment) {
    if (slotIndex < 0) return;
    if (static_cast<size_t>(slotIndex) >= m_slots.size()) m_slots.resize(static_cast<size_t>(slotIndex) + 1);
    m_slots[static_cast<size_t>(slotIndex)][name] = std::move(attachment);
}

// Null means that the skin has no entry of that name. The pointer leads into the skin's own map,
// so it should not be kept across a change to the skin.
const std::shared_ptr<RegionAttachment>* Skin::GetAttachment(int slotIndex, std::string_view name) const {
    if (slotIndex < 0 || static_cast<size_t>(slotIndex) >= m_slots.size()) return nullptr;
    const SlotMap& m = m_slots[static_cast<size_t>(slotIndex)];
    const auto it = m.find(name);
    return it == m.end() ? nullptr : &it->second;
}

// The attachments are shared, not cloned, and where both skins have a name for the same slot, the
// other skin's entry wins.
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

// Writes width floats to out, which must have room for them. Times must ascend, with width values
// for each key; outside the keyed range the first or last key holds, and a track without keys
// gives zeros.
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
    // A later key exists here because t lies before the last one. With keys at 0 and 2 holding 10
    // and 20, t = 0.5 gives f = 0.25 and the value 12.5.
    const float* v1 = v0 + w;
    const float span = times[k + 1] - times[k];
    const float f = span > 0 ? (t - times[k]) / span : 0.0f;
    for (size_t i = 0; i < w; ++i) out[i] = v0[i] + (v1[i] - v0[i]) * f;
}

// Packs the bone timelines into a few contiguous arrays and stores equal lists of key times once,
// so that Apply searches each list a single time however many timelines use it.
void Animation::LayOut() const {
    m_flat.clear();
    m_timeSets.clear();
    m_times.clear();
    m_values.clear();
    m_curves.clear();
    static const std::vector<float> kNoKeys = {0.0f};  // a track without keys reads one key of zeros
    for (const BoneTimeline& tl : bones) {
        const std::vector<float>& times = tl.keys.times.empty() ? kNoKeys : tl.keys.times;
        std::uint32_t set = 0;
        // Comparing with both end points also compares the lengths, so a list that merely begins
        // like another does not match it.
        while (set < m_timeSets.size() &&
               !std::equal(times.begin(), times.end(), m_times.begin() + m_timeSets[set].first,
                           m_times.begin() + m_timeSets[set].first + m_timeSets[set].count))
            ++set;
        if (set == m_timeSets.size()) {
            set = static_cast<std::uint32_t>(m_timeSets.size());
            m_timeSets.push_back({static_cast<std::uint32_t>(m_times.size()), static_cast<std::uint32_t>(times.size())});
            m_times.insert(m_times.end(), times.begin(), times.end());
        }
        FlatTimeline f;
        f.bone = tl.bone;
        f.kind = tl.kind;
        f.times = set;
        // Offsets are kept rather than pointers, since the arrays still grow and may move while
        // later timelines are added.
        f.values = static_cast<std::uint32_t>(m_values.size());
        f.curves = static_cast<std::uint32_t>(m_curves.size());
        // Padded with zeros and linear curves, so a short track never reads past its end.
        const size_t keys = times.size(), need = keys * static_cast<size_t>(tl.keys.width);
        const auto& kv = tl.keys.values;
        const auto& kc = tl.keys.curves;
        m_values.insert(m_values.end(), kv.begin(), kv.begin() + static_cast<std::ptrdiff_t>(std::min(need, kv.size())));
        m_values.resize(f.values + need, 0.0f);
        m_curves.insert(m_curves.end(), kc.begin(), kc.begin() + static_cast<std::ptrdiff_t>(std::min(keys, kc.size())));
        m_curves.resize(f.curves + keys, CurveType::Linear);
        m_flat.push_back(f);
    }
    m_keyAt.assign(m_timeSets.size(), KeyAt());
}

void Animation::Apply(Skeleton& skeleton, float lastTime, float time, float alpha) const {
    // The number of timelines is the only sign of change looked at, so the flat copy relies on the
    // keys staying as they were when it was made.
    if (m_flat.size() != bones.size()) LayOut();
    // Each set of key times is searched once, for every timeline that shares it.
    for (size_t s = 0; s < m_timeSets.size(); ++s) {
        const float* t = m_times.data() + m_timeSets[s].first;
        const std::uint32_t n = m_timeSets[s].count;
        KeyAt& at = m_keyAt[s];
        // Outside the keyed range both indices name the same key and the fraction is 0, so the
        // mixing below yields that key's value without a special case.
        if (time <= t[0] || n == 1) {
            at = {0, 0, 0.0f};
        } else if (time >= t[n - 1]) {
            at = {n - 1, n - 1, 0.0f};
        } else {
            // The last key at or before time: a short scan for the few keys figures have.
            std::uint32_t k = 0;
            if (n > 8)
                k = static_cast<std::uint32_t>(std::upper_bound(t, t + n, time) - t) - 1;
            else
                while (t[k + 1] <= time) ++k;
            const float span = t[k + 1] - t[k];
            at = {k, k + 1, span > 0 ? (time - t[k]) / span : 0.0f};
        }
    }
    Bone* skeletonBones = skeleton.Bones().data();
    const float* values = m_values.data();
    for (const FlatTimeline& tl : m_flat) {
        Bone& bone = skeletonBones[tl.bone];
        const BoneData& setup = bone.GetData();
        const KeyAt& at = m_keyAt[tl.times];
        // The curve type belongs to the timeline, not to the shared times, so it is applied here.
        // A stepped key holds its value by taking a fraction of 0.
        const float f = m_curves[tl.curves + at.key] == CurveType::Stepped ? 0.0f : at.fraction;
        const float* v = values + tl.values;
        if (tl.kind == BoneTimelineKind::Rotate) {
            const float value = v[at.key] + (v[at.next] - v[at.key]) * f;
            // The shorter way round, so a mix never spins through a full turn.
            float delta = setup.rotation + value - bone.rotation;
            // Brings delta into the range from -180 up to but not including 180. From rotation 10
            // to a target of 350 delta is 340, the floor gives 1 and delta becomes -20; with alpha
            // 0.5 the bone ends at 0, not at 180.
            delta -= 360.0f * std::floor(delta / 360.0f + 0.5f);
            bone.rotation += delta * alpha;
            continue;
        }
        // Translate and scale timelines need a track width of 2, an x and a y for each key.
        const float* v0 = v + at.key * 2;
        const float* v1 = v + at.next * 2;
        const float vx = v0[0] + (v1[0] - v0[0]) * f, vy = v0[1] + (v1[1] - v0[1]) * f;
        if (tl.kind == BoneTimelineKind::Translate) {
            // Translate keys are added to the setup position: setup 5, key 3 and a bone at 5 give
            // 6.5 with alpha 0.5.
            bone.x += (setup.x + vx - bone.x) * alpha;
            bone.y += (setup.y + vy - bone.y) * alpha;
        } else {
            // Scale keys multiply the setup scale: setup 2 and key 1.5 aim at 3, and a bone at 2
            // reaches 2.5 with alpha 0.5.
            bone.scaleX += (setup.scaleX * vx - bone.scaleX) * alpha;
            bone.scaleY += (setup.scaleY * vy - bone.scaleY) * alpha;
        }
    }
    std::vector<Slot>& slots = skeleton.Slots();
    float v[4];
    for (const ColorTimeline& tl : colors) {
        Slot& slot = slots[static_cast<size_t>(tl.slot)];
        // v has four places and all four are read, so a colour track must have width 4. The keyed
        // colour is absolute, not relative to the setup colour.
        tl.keys.Evaluate(time, v);
        Color& c = slot.color;
        c = Color(c.r + (v[0] - c.r) * alpha, c.g + (v[1] - c.g) * alpha, c.b + (v[2] - c.b) * alpha,
                  c.a + (v[3] - c.a) * alpha);
    }
    for (const AttachmentTimeline& tl : attachments) {
        // The last key passed in (lastTime, time], or at or before time on the first apply.
        int key = -1;
        // Key times must ascend, as the loop stops at the first one after time. When time has
        // wrapped, a key from 0 up to time counts as passed. Alpha has no part in attachment
        // changes.
        for (size_t k = 0; k < tl.times.size(); ++k) {
            const float kt = tl.times[k];
            if (kt > time) break;
            if (lastTime < 0 || kt > lastTime || (lastTime > time && kt >= 0)) key = static_cast<int>(k);
        }
        // With keys at 0.5 and 0.9, going from 0.8 round to 0.1 finds nothing in the first loop,
        // and this one picks 0.9. From 0.95 neither finds a key.
        if (key < 0 && lastTime > time)  // wrapped past the end: the last key after lastTime
            for (size_t k = 0; k < tl.times.size(); ++k)
                if (tl.times[k] > lastTime) key = static_cast<int>(k);
        // No key was passed, so the slot keeps what it shows, including an attachment set by other
        // code.
        if (key < 0) continue;
        Slot& slot = slots[static_cast<size_t>(tl.slot)];
        const std::string& keyed = tl.names[static_cast<size_t>(key)];
        if (keyed.empty()) {
            // An empty key name means that the slot shows nothing from here on.
            slot.SetAttachment(nullptr);
        } else if (!slot.GetAttachment() || slot.GetAttachment()->name != keyed) {
            // Reached only when the name differs, which saves the skin lookup when the slot
            // already shows an attachment of that name.
            slot.SetAttachment(skeleton.GetAttachment(tl.slot, keyed));
        }
    }
}

// Answers the index stored in the bone's data, or -1 when no name matches; with duplicate names
// the first one wins.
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

// The pointer leads into this data, so it must not outlive it.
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

// Null when the data has no skin named "default".
std::shared_ptr<Skin> SkeletonData::GetDefaultSkin() const { return FindSkin("default"); }

const EventData* SkeletonData::FindEvent(std::string_view eventName) const {
    for (const EventData& e : events)
        if (e.name == eventName) return &e;
    return nullptr;
}

}  // namespace engine
