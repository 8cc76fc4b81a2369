#pragma once
// Orthographic cameras. A camera looks along its local +z axis; its view spans orthographicSize
// world units up and down from its centre and orthographicSize x aspect to the sides, the aspect
// taken from the screen. Base cameras draw first; overlay cameras listed in a base camera's stack
// draw over it, in stack order. Main thread.
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/math/Color.h"
#include "engine/math/Geometry.h"

namespace engine {

enum class CameraRenderType { Base = 0, Overlay = 1 };

class RenderTexture;

class Camera : public Behaviour {
public:
    static constexpr const char* MainCameraTag = "MainCamera";

    Camera();
    ~Camera() override;
    const char* GetTypeName() const override { return "Camera"; }

    // The first camera, in creation order, that is active and enabled and whose object is tagged
    // "MainCamera"; null when there is none.
    static Camera* GetMain();
    // Every active and enabled camera, in creation order.
    static std::vector<Camera*> GetAllCameras();
    // The same into out (its storage is kept).
    static void GetAllCameras(std::vector<Camera*>& out);

    bool IsOrthographic() const { return true; }
    float GetOrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size) { m_orthographicSize = size; }
    // Screen width over height; 1 while the screen has no height.
    float GetAspect() const;
    float GetNearClipPlane() const { return m_near; }
    void SetNearClipPlane(float v) { m_near = v; }
    float GetFarClipPlane() const { return m_far; }
    void SetFarClipPlane(float v) { m_far = v; }
    float GetDepth() const { return m_depth; }
    void SetDepth(float v) { m_depth = v; }
    Color GetBackgroundColor() const { return m_background; }
    void SetBackgroundColor(Color c) { m_background = c; }
    int GetCullingMask() const { return m_cullingMask; }
    void SetCullingMask(int mask) { m_cullingMask = mask; }

    CameraRenderType GetRenderType() const { return m_renderType; }
    void SetRenderType(CameraRenderType type) { m_renderType = type; }
    // Overlay cameras drawn over this base camera, in order. Destroyed cameras drop out.
    std::vector<Camera*> GetCameraStack() const;
    // Appends an overlay camera; a camera already in the stack, null or this camera is ignored.
    void AddToStack(Camera* overlay);
    void RemoveFromStack(Camera* overlay);
    void ClearStack() { m_stack.clear(); }
    bool StackContains(const Camera* overlay) const;
    const std::vector<Ref<Camera>>& StackRefs() const { return m_stack; }

    // Ties between renderers of the same sorting layer and order: the one farther along this axis
    // (world space) draws first; then creation order. Along the view direction by default.
    Vector3 GetSortAxis() const { return m_sortAxis; }
    void SetSortAxis(Vector3 axis) { m_sortAxis = axis; }

    // A camera with a target texture draws only into it, when Render is called, never to the screen.
    RenderTexture* GetTargetTexture() const;
    void SetTargetTexture(RenderTexture* target);
    // Draws this camera now into its target texture (nothing without one).
    void Render();

    int GetPixelWidth() const;
    int GetPixelHeight() const;

    // Screen pixels (origin bottom-left) plus a distance z in front of the camera, to a world point.
    // Uses the camera's world position and rotation (scale does not change a view).
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // World point to screen pixels; z is the distance in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // Viewport: (0, 0) bottom-left to (1, 1) top-right of the view.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;

    // World to camera space and back (position and rotation only).
    Matrix4x4 GetCameraToWorldMatrix() const;
    Matrix4x4 GetWorldToCameraMatrix() const { return GetCameraToWorldMatrix().Inverse(); }

private:
    float m_orthographicSize = 5.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    float m_depth = 0.0f;
    Color m_background{0.19f, 0.3f, 0.47f, 1.0f};
    int m_cullingMask = -1;
    CameraRenderType m_renderType = CameraRenderType::Base;
    std::vector<Ref<Camera>> m_stack;
    Vector3 m_sortAxis{0, 0, 1};
    Ref<RenderTexture> m_target;
};

}  // namespace engine
