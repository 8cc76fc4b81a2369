/*
 * Keeps the object hierarchy and turns local values into world placement on demand. A change marks
 * the transform and its clean descendants dirty, which moves the placement epoch and logs the
 * followed ones; the next matrix read rebuilds the matrix from the top of the chain down. Because
 * marking stops at dirty transforms, code that writes a local value or m_parent must call Changed
 * afterwards, and reads must leave the ancestors clean. World setters convert through the parent
 * into local values, and SetParent builds on them to keep an object in place.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/PlacementEpoch.h"
#include "engine/lua/Register.h"

namespace engine {

namespace {
unsigned g_placementEpoch = 0;
// The placement log: entries [0, size) are positions g_logStart onwards. When full it is emptied
// (its storage kept), so following costs no allocation once it has grown.
constexpr size_t kLogCapacity = 8192;
std::vector<const Transform*> g_log;
std::uint64_t g_logStart = 0;
}  // namespace

unsigned PlacementEpoch() { return g_placementEpoch; }

std::uint64_t PlacementLogEnd() { return g_logStart + g_log.size(); }

// Positions keep growing while the storage is reused. With g_logStart 8192 and 10 entries, from
// 8195 yields the 7 entries after index 3 is reached, from 8202 yields an empty span and true, and
// from 8191 yields false. The span views g_log itself, so read it before further changes are
// logged.
bool PlacementLogSince(std::uint64_t from, std::span<const Transform* const>& entries) {
    if (from < g_logStart || from > PlacementLogEnd()) {
        entries = {};
        return false;
    }
    entries = std::span<const Transform* const>(g_log).subspan(static_cast<size_t>(from - g_logStart));
    return true;
}

void NotePlacementChange(const Transform* t) {
    if (!t || !t->IsPlacementFollowed()) return;
    if (g_log.size() == kLogCapacity) {
        // Moving the start first keeps positions continuous: a reader that had taken all 8192
        // entries is still at a valid position, while one further behind gets false.
        g_logStart += g_log.size();
        g_log.clear();
    }
    // Reserving the full capacity once means later pushes never move the storage under a span
    // already handed out.
    if (g_log.capacity() < kLogCapacity) g_log.reserve(kLogCapacity);
    g_log.push_back(t);
}

// Reached through Changed only when the matrix was read since the last change, so repeated writes
// between reads count and log once. A child already dirty is skipped because its descendants are
// dirty too.
void Transform::MarkDirty() {
    ++g_placementEpoch;
    if (m_followed) NotePlacementChange(this);
    m_worldDirty = true;
    m_inverseDirty = true;
    for (Transform* c : m_children)
        if (!c->m_worldDirty) c->MarkDirty();
}

void Transform::UpdateWorld() const {
    const Matrix4x4 local = Matrix4x4::TRS(m_localPosition, m_localRotation, m_localScale);
    // Reading the parent's matrix first cleans every ancestor, which keeps the rule that a clean
    // transform has clean ancestors.
    m_world = m_parent ? m_parent->LocalToWorld() * local : local;
    m_worldDirty = false;
    m_inverseDirty = true;
    // Counts rebuilds, so several changes between two reads raise it by one.
    ++m_worldVersion;
}

void Transform::UpdateInverse() const {
    // LocalToWorld may run UpdateWorld, which sets m_inverseDirty, so the flag is cleared only
    // afterwards.
    m_worldInverse = LocalToWorld().Inverse();
    m_inverseDirty = false;
}

Vector3 Transform::GetPosition() const {
    // Uses the parent's matrix and leaves this transform's own one untouched; reading a position
    // therefore does not make its next change count in the epoch.
    return m_parent ? m_parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 world) {
    m_localPosition = m_parent ? m_parent->InverseTransformPoint(world) : world;
    Changed();
}

Quaternion Transform::GetRotation() const {
    return m_parent ? m_parent->GetRotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(Quaternion world) {
    m_localRotation = m_parent ? m_parent->GetRotation().Inverse() * world : world;
    Changed();
}

Vector3 Transform::GetLossyScale() const {
    // Multiplies scales axis by axis up the chain, ignoring rotation: local x 3 under a parent of
    // x 2 gives 6.
    return m_parent ? Vector3::Scale(m_parent->GetLossyScale(), m_localScale) : m_localScale;
}

void Transform::Detach() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_parent = nullptr;
    Changed();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == m_parent || parent == this) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    GameObject* go = GetGameObject();
    const bool wasActive = go->IsActiveInHierarchy();
    // World values must be read before Detach, while the old parent still defines them.
    Vector3 worldPos = GetPosition();
    Quaternion worldRot = GetRotation();
    Vector3 worldScale = GetLossyScale();
    Detach();
    if (parent) {
        m_parent = parent;
        parent->m_children.push_back(this);
        // Needed for a former root, for which Detach returned early and which may still be clean.
        Changed();
        if (parent->GetGameObject()->GetScene() != go->GetScene())
            go->SetSceneRecursive(parent->GetGameObject()->GetScene());
    }
    go->RefreshActiveInHierarchy();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        if (m_parent) {
            Vector3 ps = m_parent->GetLossyScale();
            // Undoes the parent's scale: world 6 under 2 gives local 3. An axis where the parent
            // is 0 takes the world value, avoiding a division by zero.
            auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
            m_localScale = {div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        } else {
            m_localScale = worldScale;
        }
        Changed();
    }
    // Activation changes run last, once parent, scene and placement are set.
    const bool nowActive = go->IsActiveInHierarchy();
    if (!wasActive && nowActive) go->Activate();
    if (wasActive && !nowActive) go->Deactivate();
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= GetChildCount()) return nullptr;
    return m_children[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!m_parent) return 0;
    auto& s = m_parent->m_children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_parent) return;
    auto& s = m_parent->m_children;
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    // Clamped after the removal, so index is the final place: moving A to 1 in A, B, C gives B, A,
    // C, and 9 becomes 2.
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    if (m_parent) SetSiblingIndex(static_cast<int>(m_parent->m_children.size()));
}

// Takes the first child matching each name and never goes back to try a namesake. An empty path
// returns this transform, and "a/" finds the same child as "a".
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->m_children)
            if (c->GetGameObject()->GetName() == name) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform* Transform::GetRoot() {
    Transform* t = this;
    while (t->m_parent) t = t->m_parent;
    return t;
}

// A transform counts as a child of itself, and null gives false. SetParent relies on this walk to
// refuse a cycle.
bool Transform::IsChildOf(const Transform* parent) const {
    for (const Transform* t = this; t; t = t->m_parent)
        if (t == parent) return true;
    return false;
}


ENGINE_REGISTER(Transform) {
    // Function pointers carry no default arguments, so lambdas supply the one-argument SetParent,
    // which keeps the world placement.
    lua::Class<Transform>("engine.Transform").Base<Component>()
        .Property("position", &Transform::GetPosition, &Transform::SetPosition)
        .Property("localPosition", &Transform::GetLocalPosition, &Transform::SetLocalPosition)
        .Property("localScale", &Transform::GetLocalScale, &Transform::SetLocalScale)
        .Property("eulerAngles", &Transform::GetEulerAngles, &Transform::SetEulerAngles)
        .Property("localEulerAngles", &Transform::GetLocalEulerAngles, &Transform::SetLocalEulerAngles)
        .Property("lossyScale", &Transform::GetLossyScale)
        .Property("parent", &Transform::GetParent, [](Transform& t, Transform* p) { t.SetParent(p); })
        .Property("childCount", &Transform::GetChildCount)
        .Method("SetParent", [](Transform& t, Transform* p) { t.SetParent(p); })
        .Method("SetParent", &Transform::SetParent)
        .Method("GetChild", &Transform::GetChild)
        .Method("Find", &Transform::Find)
        .Method("GetSiblingIndex", &Transform::GetSiblingIndex)
        .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
        .Method("SetAsLastSibling", &Transform::SetAsLastSibling)
        .Method("SetAsFirstSibling", &Transform::SetAsFirstSibling)
        .Method("IsChildOf", &Transform::IsChildOf)
        .Method("TransformPoint", &Transform::TransformPoint)
        .Method("InverseTransformPoint", &Transform::InverseTransformPoint)
        .Method("TransformVector", &Transform::TransformVector)
        .Method("InverseTransformVector", &Transform::InverseTransformVector);
}

}  // namespace engine
