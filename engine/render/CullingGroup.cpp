/*
 * Tests bounding spheres against an orthographic camera's box and turns changes of state into
 * callbacks. Static initialisation gives the engine EvaluateAll as its cull phase, which walks the
 * list that constructors and destructors maintain and runs Evaluate on the groups. Evaluate and
 * IsVisible share MakeView, Test and the m_state bytes, so either one sets the baseline for the
 * other. m_count stays at or below m_length, and m_state has at least m_length entries, so an
 * index below m_count fits both arrays.
 */
#include "engine/render/CullingGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/render/Camera.h"

namespace engine {

namespace {
// Live groups in creation order. A group takes itself out when it is destroyed.
std::vector<CullingGroup*>& Groups() {
    // A function-local static is built on first use, so a group constructed during static
    // initialisation elsewhere still finds a valid list.
    static std::vector<CullingGroup*> groups;
    return groups;
}
const bool g_cullPhase = (Engine::SetCullPhase(&CullingGroup::EvaluateAll), true);

constexpr uint8_t kUntested = 0, kInvisible = 1, kVisible = 2;
}  // namespace

// The camera's frame, read once per test pass: position, axes and the half extents of its view.
struct CullingGroup::View {
    Vector3 origin, right, up, forward;
    float halfW = 0, halfH = 0, nearZ = 0, farZ = 0;
};

Camera* CullingGroup::GetTargetCamera() const { return m_camera.Get(); }
void CullingGroup::SetTargetCamera(Camera* camera) { m_camera = camera; }

CullingGroup::CullingGroup() { Groups().push_back(this); }

CullingGroup::~CullingGroup() {
    auto& g = Groups();
    g.erase(std::remove(g.begin(), g.end(), this), g.end());
}

void CullingGroup::SetBoundingSpheres(const BoundingSphere* spheres, int length) {
    m_spheres = spheres;
    m_length = spheres ? std::max(length, 0) : 0;
    m_count = std::min(m_count, m_length);
    // The states only grow here, so spheres keep their state when the owner hands over a moved or
    // larger array, and they do not report again.
    if (static_cast<int>(m_state.size()) < m_length) m_state.resize(m_length, kUntested);
}

void CullingGroup::SetBoundingSphereCount(int count) {
    // The clamp needs the array first: before SetBoundingSpheres m_length is 0, so any count
    // becomes 0.
    const int next = std::clamp(count, 0, m_length);
    // Spheres that drop out start afresh when they come back: their next owner is another object.
    for (int i = next; i < m_count; ++i) m_state[i] = kUntested;
    m_count = next;
}

bool CullingGroup::MakeView(View& v) const {
    const Camera* cam = m_camera.Get();
    if (!cam || !cam->GetTransform()) return false;
    const Transform* t = cam->GetTransform();
    const Quaternion r = t->GetRotation();
    v.origin = t->GetPosition();
    v.right = r * Vector3{1, 0, 0};
    v.up = r * Vector3{0, 1, 0};
    v.forward = r * Vector3{0, 0, 1};
    // The orthographic size is half the view height: size 5 with aspect 1.6 gives half extents of
    // 8 by 5.
    v.halfH = cam->GetOrthographicSize();
    v.halfW = v.halfH * cam->GetAspect();
    v.nearZ = cam->GetNearClipPlane();
    v.farZ = cam->GetFarClipPlane();
    return true;
}

bool CullingGroup::Test(const View& v, const BoundingSphere& s) const {
    const Vector3 d{s.position.x - v.origin.x, s.position.y - v.origin.y, s.position.z - v.origin.z};
    const float x = d.x * v.right.x + d.y * v.right.y + d.z * v.right.z;
    const float y = d.x * v.up.x + d.y * v.up.y + d.z * v.up.z;
    const float z = d.x * v.forward.x + d.y * v.forward.y + d.z * v.forward.z;
    const float r = s.radius;
    // Each axis is widened by the radius on its own. With half width 8 and radius 1, x = 8.5
    // passes and 9.5 fails. Near a corner this is generous: a sphere just beyond both edges can
    // pass without touching the box.
    return std::fabs(x) <= v.halfW + r && std::fabs(y) <= v.halfH + r && z + r >= v.nearZ && z - r <= v.farZ;
}

bool CullingGroup::IsVisible(int index) {
    if (m_disposed || index < 0 || index >= m_count) return false;
    View view;
    const bool visible = MakeView(view) && Test(view, m_spheres[index]);
    m_state[index] = visible ? kVisible : kInvisible;
    return visible;
}

void CullingGroup::Evaluate() {
    if (m_disposed || m_count == 0) return;
    View view;
    // Without a camera the states stay as they are and nothing is reported, whereas IsVisible
    // records the sphere as invisible.
    if (!MakeView(view)) return;
    for (int i = 0; i < m_count; ++i) {
        const uint8_t now = Test(view, m_spheres[i]) ? kVisible : kInvisible;
        const uint8_t before = m_state[i];
        if (now == before) continue;
        // Stored before the callback runs, so a state that the callback itself changes is not
        // overwritten afterwards.
        m_state[i] = now;
        if (before == kUntested && now == kInvisible) continue;  // nothing was shown yet
        if (onStateChanged) onStateChanged(CullingGroupEvent{i, now == kVisible, before == kVisible});
    }
}

void CullingGroup::EvaluateAll() {
    auto& groups = Groups();
    // A callback may make or destroy groups: walk by index up to the count at the start.
    for (size_t i = 0, n = groups.size(); i < n && i < groups.size(); ++i) groups[i]->Evaluate();
}

void CullingGroup::Dispose() {
    m_disposed = true;
    m_spheres = nullptr;
    m_length = m_count = 0;
    m_state.clear();
    onStateChanged = nullptr;
    m_camera.Reset();
}

ENGINE_REGISTER(CullingGroup) {
    lua::Class<CullingGroup>("engine.CullingGroup")
        .Property("targetCamera", &CullingGroup::GetTargetCamera, &CullingGroup::SetTargetCamera)
        .Property("boundingSphereCount", &CullingGroup::GetBoundingSphereCount)
        .Method("IsVisible", &CullingGroup::IsVisible)
        .Method("Dispose", &CullingGroup::Dispose);
}

}  // namespace engine
