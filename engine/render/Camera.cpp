/*
 * Keeps a list of all living cameras, answers queries over it, and converts points between world,
 * viewport and screen space. Cameras enter the list when constructed and leave it when destroyed;
 * whether one is active is checked at each query. Conversions pass through viewport space, so the
 * screen functions are just the viewport ones joined with a scaling by the screen's pixel size.
 * Stacks hold references to other cameras, and entries whose camera is gone are skipped when read.
 */
#include "engine/render/Camera.h"

#include "engine/lua/Register.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "engine/render/detail/LiveList.h"

namespace engine {

namespace {
// In creation order (instance ids only grow, so this is also id order).
std::vector<Camera*>& Cameras() { return detail::LiveList<Camera>(); }
}  // namespace

// Disabled cameras are listed too, so enabling one later needs no further registration and does
// not change its place in the order.
Camera::Camera() { Cameras().push_back(this); }

// The list holds raw pointers, so a camera must leave it before its memory goes.
Camera::~Camera() { std::erase(Cameras(), this); }

// Searched afresh on each call, so a changed tag or enabled state takes effect at once.
Camera* Camera::GetMain() {
    for (Camera* c : Cameras())
        if (c->IsActiveAndEnabled() && c->GetGameObject()->GetTag() == MainCameraTag) return c;
    return nullptr;
}

std::vector<Camera*> Camera::GetAllCameras() {
    std::vector<Camera*> out;
    for (Camera* c : Cameras())
        if (c->IsActiveAndEnabled()) out.push_back(c);
    return out;
}

void Camera::GetAllCameras(std::vector<Camera*>& out) {
    // Clearing keeps the capacity, so a caller that reuses one vector avoids an allocation per
    // call.
    out.clear();
    for (Camera* c : Cameras())
        if (c->IsActiveAndEnabled()) out.push_back(c);
}

RenderTexture* Camera::GetTargetTexture() const { return m_target.Get(); }
void Camera::SetTargetTexture(RenderTexture* target) { m_target = target; }

void Camera::Render() {
    // The reference is resolved on each call, so nothing is drawn without a target.
    if (RenderTexture* t = m_target.Get()) Rasterizer::DrawCamera(*this, t->GetFrame());
}

float Camera::GetAspect() const {
    const int h = Screen::GetHeight();
    // Both sides are cast before dividing: as integers, 1920 / 1080 would give 1 instead of about
    // 1.78.
    return h > 0 ? static_cast<float>(Screen::GetWidth()) / static_cast<float>(h) : 1.0f;
}

int Camera::GetPixelWidth() const { return Screen::GetWidth(); }
int Camera::GetPixelHeight() const { return Screen::GetHeight(); }

std::vector<Camera*> Camera::GetCameraStack() const {
    std::vector<Camera*> out;
    // Entries of destroyed cameras are skipped but stay in m_stack; RemoveFromStack is what erases
    // them.
    for (auto& r : m_stack)
        if (Camera* c = r.Get()) out.push_back(c);
    return out;
}

void Camera::AddToStack(Camera* overlay) {
    // Refusing duplicates keeps each overlay at its first position; to move one to the end, remove
    // it and add it again.
    if (!overlay || overlay == this || StackContains(overlay)) return;
    m_stack.emplace_back(overlay);
}

void Camera::RemoveFromStack(Camera* overlay) {
    // Dead references are swept out in the same pass, whichever camera is being removed.
    std::erase_if(m_stack, [&](const Ref<Camera>& r) { return !r || r.Get() == overlay; });
}

bool Camera::StackContains(const Camera* overlay) const {
    return std::any_of(m_stack.begin(), m_stack.end(), [&](const Ref<Camera>& r) { return r && r.Get() == overlay; });
}

Matrix4x4 Camera::GetCameraToWorldMatrix() const {
    const Transform* t = GetTransform();
    if (!t) return Matrix4x4::Identity();
    // Unit scale keeps the view's size independent of the object's scale, and leaves a rotation
    // and a shift, which GetWorldToCameraMatrix can always invert.
    return Matrix4x4::TRS(t->GetPosition(), t->GetRotation(), Vector3::One());
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    const float halfH = m_orthographicSize, halfW = m_orthographicSize * GetAspect();
    // Maps 0..1 to -1..1 and then to half extents. With size 5 and aspect 2, viewport (0.75, 0.5,
    // 3) becomes local (0.5 * 10, 0 * 5, 3) = (5, 0, 3). The view is orthographic, so z does not
    // affect x and y.
    const Vector3 local{(viewport.x * 2.0f - 1.0f) * halfW, (viewport.y * 2.0f - 1.0f) * halfH, viewport.z};
    return GetCameraToWorldMatrix().MultiplyPoint(local);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 local = GetWorldToCameraMatrix().MultiplyPoint(world);
    const float halfH = m_orthographicSize, halfW = m_orthographicSize * GetAspect();
    // The reverse of ViewportToWorldPoint: local x 5 with half width 10 gives 0.5, and then (0.5 +
    // 1) * 0.5 = 0.75. A zero extent yields 0 here, which ends up as the view's centre, 0.5,
    // rather than a division by zero.
    const float vx = halfW != 0.0f ? local.x / halfW : 0.0f;
    const float vy = halfH != 0.0f ? local.y / halfH : 0.0f;
    return {(vx + 1.0f) * 0.5f, (vy + 1.0f) * 0.5f, local.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const float w = static_cast<float>(GetPixelWidth()), h = static_cast<float>(GetPixelHeight());
    // On an 800 pixel wide screen, x = 600 gives 0.75. A screen without size maps to 0, the left
    // or bottom edge; z passes through unchanged.
    return {w > 0 ? screen.x / w : 0.0f, h > 0 ? screen.y / h : 0.0f, screen.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    return {viewport.x * static_cast<float>(GetPixelWidth()), viewport.y * static_cast<float>(GetPixelHeight()),
            viewport.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

// GetAllCameras is overloaded, so a lambda selects the form that returns a list; its bare address
// would be ambiguous.
ENGINE_REGISTER(Camera) {
    lua::Class<Camera>("engine.Camera").Base<Behaviour>()
        .StaticProperty("main", &Camera::GetMain)
        .Static("GetAllCameras", [] { return Camera::GetAllCameras(); })
        .Property("orthographic", &Camera::IsOrthographic)
        .Property("orthographicSize", &Camera::GetOrthographicSize, &Camera::SetOrthographicSize)
        .Property("aspect", &Camera::GetAspect)
        .Property("nearClipPlane", &Camera::GetNearClipPlane, &Camera::SetNearClipPlane)
        .Property("farClipPlane", &Camera::GetFarClipPlane, &Camera::SetFarClipPlane)
        .Property("depth", &Camera::GetDepth, &Camera::SetDepth)
        .Property("backgroundColor", &Camera::GetBackgroundColor, &Camera::SetBackgroundColor)
        .Property("cullingMask", &Camera::GetCullingMask, &Camera::SetCullingMask)
        .Property("renderType", &Camera::GetRenderType, &Camera::SetRenderType)
        .Property("pixelWidth", &Camera::GetPixelWidth)
        .Property("pixelHeight", &Camera::GetPixelHeight)
        .Method("GetCameraStack", &Camera::GetCameraStack)
        .Method("AddToStack", &Camera::AddToStack)
        .Method("RemoveFromStack", &Camera::RemoveFromStack)
        .Method("ClearStack", &Camera::ClearStack)
        .Method("StackContains", &Camera::StackContains)
        .Method("ScreenToWorldPoint", &Camera::ScreenToWorldPoint)
        .Method("WorldToScreenPoint", &Camera::WorldToScreenPoint)
        .Method("WorldToViewportPoint", &Camera::WorldToViewportPoint)
        .Property("targetTexture", &Camera::GetTargetTexture, &Camera::SetTargetTexture)
        .Property("transparencySortAxis", &Camera::GetSortAxis, &Camera::SetSortAxis)
        .Method("Render", &Camera::Render);
    // The enum is registered along with the class because renderType takes and returns it.
    lua::Enum<CameraRenderType>("engine.CameraRenderType")
        .Value("Base", CameraRenderType::Base)
        .Value("Overlay", CameraRenderType::Overlay);
}

}  // namespace engine
