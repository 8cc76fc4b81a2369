/*
 * Holds the live pose of one skeleton over shared, read-only data: bones with local and world
 * transforms, and slots with a color and an attachment. Local values are changed first, then
 * UpdateWorldTransform derives the world values that GetBounds and the world getters read, so
 * these are stale until it runs. Attachments are looked up by slot and name in the current skin,
 * then in the default skin. Scripts reach bones through BoneRef, which names a bone by index and
 * does not keep the skeleton alive.
 */
#include "engine/skeleton/Skeleton.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "engine/base/Error.h"

namespace engine {

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

// The angle of the bone's x axis (a, c) in the world: a = 0 and c = 1 gives 90 degrees.
float Bone::GetWorldRotationX() const { return std::atan2(c, a) * kRadToDeg; }
// The length of that axis, so it is never negative and a mirrored bone shows no sign here.
float Bone::GetWorldScaleX() const { return std::sqrt(a * a + c * c); }
float Bone::GetWorldScaleY() const { return std::sqrt(b * b + d * d); }

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : m_data(std::move(data)) {
    // Bones come parent first (the loader checks it), so parent pointers are into the final vector.
    m_bones.reserve(m_data->bones.size());
    for (const BoneData& bd : m_data->bones)
        m_bones.emplace_back(bd, bd.parent >= 0 ? &m_bones[static_cast<size_t>(bd.parent)] : nullptr);
    m_slots.reserve(m_data->slots.size());
    // Slots are tied to elements of m_bones, so all bones must exist first and that vector must
    // not grow afterwards.
    for (const SlotData& sd : m_data->slots) m_slots.emplace_back(sd, m_bones[static_cast<size_t>(sd.bone)]);
    // No skin is set yet, so the first attachments come from the default skin.
    SetSlotsToSetupPose();
}

Bone* Skeleton::FindBone(std::string_view name) {
    for (Bone& b : m_bones)
        if (b.GetName() == name) return &b;
    return nullptr;
}

Slot* Skeleton::FindSlot(std::string_view name) {
    for (Slot& s : m_slots)
        if (s.GetName() == name) return &s;
    return nullptr;
}

// The index is the distance from the first element, so the bone must belong to this skeleton. If
// no shared_ptr owns the skeleton, the reference is empty and resolves to null.
BoneRef Skeleton::RefOf(const Bone* bone) {
    if (!bone) return {};
    return BoneRef(weak_from_this(), static_cast<int>(bone - m_bones.data()));
}

// The lock is released on return, so the pointer lasts only while something else owns the
// skeleton; resolve it again for each use.
Bone* BoneRef::TryGet() const {
    const std::shared_ptr<Skeleton> s = m_skeleton.lock();
    if (!s || m_index < 0 || static_cast<size_t>(m_index) >= s->Bones().size()) return nullptr;
    return &s->Bones()[static_cast<size_t>(m_index)];
}

Bone& BoneRef::Get() const {
    Bone* b = TryGet();
    if (!b) throw Error("attempt to use a bone of a destroyed skeleton");
    return *b;
}

// One pass is enough because parents precede their children in the vector.
void Skeleton::UpdateWorldTransform() {
    for (Bone& b : m_bones) b.UpdateWorldTransform(x, y, scaleX, scaleY);
}

void Skeleton::SetBonesToSetupPose() {
    for (Bone& b : m_bones) b.SetToSetupPose();
}

// Uses the current skin, so set the skin first to get its setup attachments. A slot with no setup
// name, or with a name found in no skin, is emptied.
void Skeleton::SetSlotsToSetupPose() {
    for (Slot& s : m_slots) {
        s.color = s.GetData().color;
        const std::string& name = s.GetData().attachmentName;
        s.SetAttachment(name.empty() ? nullptr : GetAttachment(s.GetData().index, name));
    }
}

// Changes the skin and keeps what is shown where it can. Passing null only forgets the skin: the
// slots keep their attachments.
void Skeleton::SetSkin(std::shared_ptr<Skin> skin) {
    if (skin == m_skin) return;
    if (skin) {
        for (Slot& s : m_slots) {
            const int index = s.GetData().index;
            if (m_skin) {
                // When replacing a skin, each filled slot takes the new skin's attachment of the
                // same name, or keeps the old one if there is none. Empty slots stay empty, so
                // something hidden on purpose does not reappear.
                const auto& current = s.GetAttachment();
                if (!current) continue;
                if (const auto* other = skin->GetAttachment(index, current->name)) s.SetAttachment(*other);
            } else if (const std::string& name = s.GetData().attachmentName; !name.empty()) {
                if (const auto* a = skin->GetAttachment(index, name)) s.SetAttachment(*a);
            }
        }
    }
    m_skin = std::move(skin);
}

bool Skeleton::SetSkin(std::string_view skinName) {
    std::shared_ptr<Skin> skin = m_data->FindSkin(skinName);
    // An unknown name leaves the current skin and the slots as they were.
    if (!skin) return false;
    SetSkin(std::move(skin));
    return true;
}

// A skin needs to hold only what differs from the default skin, which supplies the rest. Null when
// neither has the name.
std::shared_ptr<RegionAttachment> Skeleton::GetAttachment(int slotIndex, std::string_view name) const {
    if (m_skin)
        if (const auto* a = m_skin->GetAttachment(slotIndex, name)) return *a;
    if (const auto def = m_data->GetDefaultSkin())
        if (const auto* a = def->GetAttachment(slotIndex, name)) return *a;
    return nullptr;
}

std::shared_ptr<RegionAttachment> Skeleton::GetAttachment(std::string_view slotName, std::string_view name) const {
    const int index = m_data->FindSlotIndex(slotName);
    return index < 0 ? nullptr : GetAttachment(index, name);
}

std::string Skeleton::SetAttachment(const char* slotName, std::shared_ptr<RegionAttachment> attachment) {
    // Checked up front, since comparing a std::string with a null pointer is undefined.
    if (!slotName) throw std::invalid_argument("slotName cannot be null.");
    for (Slot& s : m_slots) {
        if (s.GetData().name != slotName) continue;
        // Copied before the change, which may release the old attachment and its name. Returns ""
        // for a slot that was empty; a null attachment empties the slot.
        std::string previous = s.GetAttachment() ? s.GetAttachment()->name : std::string();
        s.SetAttachment(std::move(attachment));
        return previous;
    }
    throw Error(std::string("Slot not found: ") + slotName);
}

// The box around all attached regions in world space, as of the last UpdateWorldTransform.
SkeletonBounds Skeleton::GetBounds() const {
    float minX = std::numeric_limits<float>::max(), minY = minX;
    // lowest() and not min(), which for float is the smallest positive value and would break
    // bounds lying wholly below zero.
    float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
    bool any = false;
    float v[8];
    for (const Slot& s : m_slots) {
        const RegionAttachment* r = s.GetAttachment().get();
        if (!r) continue;
        const Bone& b = s.GetBone();
        r->ComputeWorldVertices(b.a, b.b, b.c, b.d, b.worldX, b.worldY, v);
        // The corners are stored as x, y pairs. Corners with x from -1 to 3 give x = -1 and width
        // 4.
        for (int i = 0; i < 8; i += 2) {
            minX = std::min(minX, v[i]);
            maxX = std::max(maxX, v[i]);
            minY = std::min(minY, v[i + 1]);
            maxY = std::max(maxY, v[i + 1]);
        }
        any = true;
    }
    // With nothing attached the limits still hold their extreme start values, so a default result
    // is returned instead.
    if (!any) return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

ENGINE_REGISTER(Skeleton) {
    // The local pose reads and writes; the world transform is read-only (the next pose replaces it).
    using R = BoneRef;
    // Each access resolves the reference anew, so a script holding a bone of a destroyed skeleton
    // gets an error, not a dangling pointer.
    lua::ValueClass<R>("engine.Bone")
        .Property("name", [](const R& r) { return r.Get().GetName(); })
        .Property("parent", [](const R& r) {
            const Bone& b = r.Get();
            const int parent = b.GetData().parent;
            // A root bone has no parent and gives an empty optional.
            return parent < 0 ? std::optional<R>() : std::optional<R>(R(r.GetSkeleton(), parent));
        })
        .Property("x", [](const R& r) { return r.Get().x; }, [](const R& r, float v) { r.Get().x = v; })
        .Property("y", [](const R& r) { return r.Get().y; }, [](const R& r, float v) { r.Get().y = v; })
        .Property("rotation", [](const R& r) { return r.Get().rotation; }, [](const R& r, float v) { r.Get().rotation = v; })
        .Property("scaleX", [](const R& r) { return r.Get().scaleX; }, [](const R& r, float v) { r.Get().scaleX = v; })
        .Property("scaleY", [](const R& r) { return r.Get().scaleY; }, [](const R& r, float v) { r.Get().scaleY = v; })
        .Property("worldX", [](const R& r) { return r.Get().worldX; })
        .Property("worldY", [](const R& r) { return r.Get().worldY; })
        .Property("a", [](const R& r) { return r.Get().a; })
        .Property("b", [](const R& r) { return r.Get().b; })
        .Property("c", [](const R& r) { return r.Get().c; })
        .Property("d", [](const R& r) { return r.Get().d; })
        .Meta("__eq", [](const R& x, const R& y) { return x == y; });
    lua::Class<Skeleton>("engine.Skeleton")
        .Field("x", &Skeleton::x)
        .Field("y", &Skeleton::y)
        .Field("scaleX", &Skeleton::scaleX)
        .Field("scaleY", &Skeleton::scaleY)
        .Field("color", &Skeleton::color)
        .Method("SetSkin", [](Skeleton& s, const std::string& name) { return s.SetSkin(std::string_view(name)); })
        .Method("SetToSetupPose", &Skeleton::SetToSetupPose)
        .Method("SetBonesToSetupPose", &Skeleton::SetBonesToSetupPose)
        .Method("SetSlotsToSetupPose", &Skeleton::SetSlotsToSetupPose)
        .Method("UpdateWorldTransform", &Skeleton::UpdateWorldTransform)
        // Nil when no bone has that name.
        .Method("FindBone", [](Skeleton& s, const std::string& name) {
            const Bone* b = s.FindBone(name);
            return b ? std::optional<BoneRef>(s.RefOf(b)) : std::optional<BoneRef>();
        })
        // From scripts the attachment is named: the slot's own attachment of that name (nil empties).
        .Method("SetAttachment", [](Skeleton& s, const char* slotName, const char* attachmentName) {
            std::shared_ptr<RegionAttachment> a;
            // A name found in no skin leaves this null, so the slot is emptied just as with nil. A
            // null slot name skips the lookup and is rejected by SetAttachment below.
            if (slotName && attachmentName) a = s.GetAttachment(std::string_view(slotName), attachmentName);
            return s.SetAttachment(slotName, std::move(a));
        })
        .Method("GetBounds", [](const Skeleton& s) {
            const SkeletonBounds b = s.GetBounds();
            return std::tuple<float, float, float, float>(b.x, b.y, b.width, b.height);
        });
}

}  // namespace engine
