/*
 * Moves and zooms an orthographic camera from touch, mouse or a linked object, and holds its view
 * inside a boundary when a bounds collider is set. _viewBounds is the working view: movement
 * changes its centre, then AdjustViewBounds corrects it and writes it to the camera's transform.
 * Update refits the view after a screen or size change, follows the linked object and reads input
 * last, so a drag works with current extents. Presses and drags report through the touch
 * callbacks, and wheel and pinch both end in SetorthographicSize.
 */
#include "VIror/Scene/SceneCamera.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

#include "VIror/Scene/CameraShakeAction.h"
#include "VIror/Scene/SceneContext.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/lua/Register.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace VIror {

namespace {
// Below this, a pinch distance is no distance: dividing by it would make the size meaningless.
constexpr float MinPinchDistance = 1e-3f;

float ClampToRange(float v, const Range& r) {
    if (v < r.min) return r.min;
    if (v > r.max) return r.max;
    return v;
}
}  // namespace

// The main camera is preferred over one on this object. The result is kept, and a search that
// finds nothing is repeated on the next call.
engine::Camera* SceneCamera::GetCamera() {
    if (!_camera) {
        engine::Camera* cam = engine::Camera::GetMain();
        if (!cam && GetGameObject()) cam = GetGameObject()->GetComponent<engine::Camera>();
        _camera = cam;
    }
    return _camera.Get();
}

void SceneCamera::SetCamera(engine::Camera* camera) { _camera = camera; }
engine::Collider2D* SceneCamera::GetBoundsCollider() const { return _boundsCollider.Get(); }
void SceneCamera::SetBoundsCollider(engine::Collider2D* c) { _boundsCollider = c; }

void SceneCamera::Awake() { SetorthographicSize(_defaultCameraOrthSize); }

float SceneCamera::GetorthographicSize() {
    engine::Camera* cam = GetCamera();
    return cam ? cam->GetOrthographicSize() : 0.0f;
}

void SceneCamera::SetorthographicSize(float size) {
    engine::Camera* cam = GetCamera();
    // An equal size stops here, so the view is neither measured nor corrected again.
    if (!cam || cam->GetOrthographicSize() == size) return;
    // Stored so that Update does not take this change for one made directly on the camera and
    // refit a second time.
    _lastOrthographicSize = size;
    cam->SetOrthographicSize(size);
    // The extents must follow the new size before the corners are checked against the boundary.
    UpdateViewBounds();
    AdjustViewBounds();
}

// Without a bounds collider the whole vector reaches the camera, depth included; with one, only x
// and y do.
void SceneCamera::SetCenter(engine::Vector3 c) {
    _viewBounds.center = c;
    AdjustViewBounds();
}

void SceneCamera::Translate(engine::Vector3 translate) {
    _viewBounds.center += translate;
    AdjustViewBounds();
}

void SceneCamera::Update() {
    engine::Camera* cam = GetCamera();
    if (!cam) return;
    const int w = engine::Screen::GetWidth(), h = engine::Screen::GetHeight();
    // A zero-sized screen has no view to fit: wait until it has an area.
    if (w > 0 && h > 0 &&
        (static_cast<float>(w) != _lastScreenSize.x || static_cast<float>(h) != _lastScreenSize.y ||
         cam->GetOrthographicSize() != _lastOrthographicSize)) {
        _lastScreenSize = {static_cast<float>(w), static_cast<float>(h)};
        // Comparing with the camera's own size also catches changes that did not go through
        // SetorthographicSize.
        _lastOrthographicSize = cam->GetOrthographicSize();
        UpdateViewBounds();
        AdjustViewBounds();
    }
    if (engine::GameObject* link = _linkObject.Get()) {
        // The centre is set anew each frame while the link lives, so a drag made later in this
        // Update lasts only until the next one.
        _viewBounds.center = link->GetTransform()->GetPosition();
        AdjustViewBounds();
    }
    UpdateInput();
}

void SceneCamera::UpdateViewBounds() {
    engine::Camera* cam = GetCamera();
    if (!cam) return;
    const float w = static_cast<float>(engine::Screen::GetWidth());
    const float h = static_cast<float>(engine::Screen::GetHeight());
    if (w <= 0 || h <= 0) return;
    // The orthographic size is the vertical half-size on any screen; the width follows the aspect.
    const float s = cam->GetOrthographicSize();
    // A size of 5 on a 1920 by 1080 screen gives a half-width of about 8.89 and a half-height of
    // 5.
    _viewBounds.extents = {s * w / h, s, 0.5f};
    // The centre is read back from the camera, so a centre change not yet written by
    // AdjustViewBounds would be lost here.
    _viewBounds.center = cam->GetTransform()->GetPosition();
}

void SceneCamera::AdjustViewBounds() {
    engine::Camera* cam = GetCamera();
    if (!cam) return;
    // Without a collider the corners are not checked, so _sceneBound has no effect either.
    if (!_boundsCollider) {
        cam->GetTransform()->SetPosition(_viewBounds.center);
        return;
    }
    const engine::Vector3 e = _viewBounds.extents;
    // Each corner is taken from the centre as the corners before it corrected it.
    AdjustClosePoint(_viewBounds.center - e);
    {
        const auto c = _viewBounds.center;
        AdjustClosePoint({c.x - e.x, c.y + e.y, 0});
    }
    {
        const auto c = _viewBounds.center;
        AdjustClosePoint({c.x + e.x, c.y - e.y, 0});
    }
    // When the view is wider than the boundary, this side wins. With limits 0 to 10, half-width 8
    // and centre 5, the left corner moves the centre to 8, the lower right one moves it back to 2,
    // and the right edge ends on 10.
    AdjustClosePoint(_viewBounds.center + e);
    const auto c = _viewBounds.center;
    // The collider path in AdjustClosePoint also shifts the centre's depth, so the camera takes
    // _cameraZ instead of c.z.
    cam->GetTransform()->SetPosition({c.x, c.y, _cameraZ});
}

// Shifts the centre by just what brings corner p back inside. In _sceneBound, x and y are the
// horizontal limits and z and w the vertical ones. With x at 0, a corner at -3 moves the centre by
// 3.
void SceneCamera::AdjustClosePoint(engine::Vector3 p) {
    const engine::Vector4 b = _sceneBound;
    // A rectangle whose four values are all nearly zero counts as unset, and the collider's shape
    // is used instead.
    if (b.x * b.x + b.y * b.y + b.z * b.z + b.w * b.w < 1e-10f) {
        engine::Collider2D* collider = _boundsCollider.Get();
        if (!collider || collider->OverlapPoint(p.XY())) return;
        const engine::Vector2 q = collider->ClosestPoint(p.XY());
        // The shift from p to the closest point puts the corner on the collider's edge.
        _viewBounds.center += engine::Vector3{q.x - p.x, q.y - p.y, -p.z};
        return;
    }
    float dx = 0, dy = 0;
    if (b.x - p.x > 0) dx = b.x - p.x;
    else if (b.y - p.x < 0) dx = b.y - p.x;
    if (b.z - p.y > 0) dy = b.z - p.y;
    else if (b.w - p.y < 0) dy = b.w - p.y;
    _viewBounds.center += engine::Vector3{dx, dy, 0};
}

// Measures how far the centre lies outside the view on each axis, with 0 when inside. For a view
// at the origin with half-width 8, a circle at (10, 0) with radius 2 gives 4 - 4 = 0 and counts as
// touching; the small tolerance absorbs rounding.
bool SceneCamera::IntersectCircle(engine::Vector3 worldCenter, float radius) const {
    const engine::Vector3 c = _viewBounds.center, e = _viewBounds.extents;
    const float dx = std::max(std::fabs(worldCenter.x - c.x) - e.x, 0.0f);
    const float dy = std::max(std::fabs(worldCenter.y - c.y) - e.y, 0.0f);
    return dx * dx + dy * dy - radius * radius <= 0.0001f;
}

void SceneCamera::CameraShake(engine::Vector3 posshake, engine::Vector3 angleshake, int fccount, bool fixshake) {
    if (!_cameraShake) {
        auto* shake = GetGameObject()->AddComponent<CameraShakeAction>();
        // The component is made on first use and kept. It stays disabled until StartShake has been
        // given its values.
        shake->SetEnabled(false);
        _cameraShake = shake;
    }
    _cameraShake->StartShake(posshake, angleshake, fccount, fixshake);
    _cameraShake->SetEnabled(true);
}

void SceneCamera::CancelPress() {
    // Without a press this does nothing, so it can be called every frame and OnTouchCancel still
    // runs once per press.
    if (!_mouseDown) return;
    _firstMove = false;
    _mouseDown = false;
    _mouseBeginLongTouch = false;
    OnTouchCancel.Invoke();
}

void SceneCamera::UpdateInput() {
    using engine::Input;
    if (!_inputEnable) return;
    bool multi = false;
    if (Input::GetTouchSupported()) {
        multi = Input::GetTouchCount() > 1;
        if (Input::GetTouchCount() == 0 && !_mouseDown) return;
    } else {
        const float wheel = Input::GetAxis(ScrollWheel);
        // On the frame of release both button checks are false; the pending _mouseDown is what
        // lets the release through.
        if (!Input::GetMouseButtonDown(0) && !Input::GetMouseButton(0) && wheel == 0.0f && !_mouseDown) return;
    }
    // A drag already moving goes on over the UI; only a single pointer that has not moved is held
    // back by it.
    if (multi || _mouseMoving || !Input::IsPointerOverUI()) {
        UpdateTouchMove(multi);
        UpdateTouchPinch();
    } else {
        // One pointer over the UI that has not moved: it is no scene touch.
        CancelPress();
    }
}

void SceneCamera::UpdateTouchMove(bool multiTouch) {
    using engine::Input;
    if (multiTouch) {
        CancelPress();
        // Stays set until the next press, so lifting the fingers after a pinch does not count as a
        // tap in OnTouchEnd.
        _hasMultiTouch = true;
        return;
    }
    // -1 stands for the mouse, which has no finger id, and switches off the finger comparisons
    // below.
    int finger = -1;
    if (Input::GetTouchSupported()) {
        if (Input::GetTouchCount() == 0) return;
        finger = Input::GetTouch(0).fingerId;
    }
    const engine::Vector3 pointer = Input::GetMousePosition();
    if (Input::GetMouseButtonDown(0)) {
        _firstMove = true;
        _mouseDown = true;
        // The press state is complete before OnTouchBegin runs, so its listeners see the new
        // press.
        _mouseDownSceenPos = pointer;
        _fingerDownId = finger;
        _mouseBeginLongTouchTime = engine::Time::GetTime();
        _mouseBeginLongTouch = true;
        _mouseMoving = false;
        _hasMultiTouch = false;
        OnTouchBegin.Invoke();
    } else if (Input::GetMouseButtonUp(0)) {
        _mouseDown = false;
        _mouseBeginLongTouch = false;
        _mouseMoving = false;
        // The end is reported only for the finger that pressed, without a second touch in between
        // and, if asked for, not over the UI. A drag ends here too.
        if ((_fingerDownId == -1 || finger == _fingerDownId) && !_hasMultiTouch &&
            !(bCheckUITargetTouchEnd && Input::IsPointerOverUI()))
            OnTouchEnd.Invoke();
    }
    if (!_mouseDown || (_fingerDownId != -1 && _fingerDownId != finger)) return;
    // Automatic movement replaces the drag: the pointer only has to be held, and neither long
    // touch nor move callbacks run.
    if (SceneContext::CameraAutoMove) {
        _viewBounds.center += SceneContext::CameraMoveDir * SceneContext::CameraMoveSpeed;
        AdjustViewBounds();
        return;
    }
    const engine::Vector3 delta = pointer - _mouseDownSceenPos;
    // Small movements add up, because the reference point stays until one is accepted. With a
    // limit of 10, steps of 4 give 4, 8 and then 12, and the third one moves by all 12. A distance
    // of exactly 10 counts as movement.
    if (delta.Magnitude() < _cameraMoveMaxDistance) {
        if (_mouseBeginLongTouch && engine::Time::GetTime() - _mouseBeginLongTouchTime > _mouseMaxLongTouchTime) {
            // Cleared before the call so that a long touch is reported once per press.
            _mouseBeginLongTouch = false;
            OnTouchLongTouch.Invoke();
        }
        return;
    }
    _mouseBeginLongTouch = false;
    _mouseMoving = true;
    // The reference point advances even while moving is disabled, so enabling it in mid-drag
    // causes no jump.
    _mouseDownSceenPos = pointer;
    if (!bTouchMoveEnable) return;
    if (_firstMove) {
        _firstMove = false;
        OnTouchFirstMove.Invoke();
    }
    // An answer of true means a listener took the move, and the camera stays where it is.
    if (OnTouchMove.Invoke()) return;
    // The view goes against the pointer, so the scene seems to follow it: 10 to the right at speed
    // 0.01 shifts the centre by -0.1.
    _viewBounds.center -= delta * SceneContext::CameraMoveSpeed;
    AdjustViewBounds();
}

void SceneCamera::UpdateTouchPinch() {
    using engine::Input;
    engine::Camera* cam = GetCamera();
    if (!cam) return;
    // With a mouse present only the wheel zooms; the pinch code below is not reached.
    if (Input::GetMousePresent()) {
        const float a = Input::GetAxis(ScrollWheel);
        if (a != 0.0f) {
            // Steps build on the last target, and 0 means there is none yet. From 5, a wheel value
            // of 0.5 gives 4 before clamping.
            float target = _cameraOrthographicSize != 0.0f ? _cameraOrthographicSize : cam->GetOrthographicSize();
            target = ClampToRange(target - 2.0f * a, _cameraOrthSize);
            _cameraOrthographicSize = target;
            SetorthographicSize(target);
        }
        return;
    }
    if (Input::GetTouchCount() == 2) {
        const engine::Touch t0 = Input::GetTouch(0), t1 = Input::GetTouch(1);
        const float distance = engine::Vector2::Distance(t0.position, t1.position);
        // The second finger's landing fixes the distance and size that the whole pinch is measured
        // against.
        if (t1.phase == engine::TouchPhase::Began) {
            _pinchStartDistance = distance;
            _pinchBegin = true;
            _cameraOrthographicSize = cam->GetOrthographicSize();
        }
        if (_pinchBegin && (t0.phase == engine::TouchPhase::Moved || t1.phase == engine::TouchPhase::Moved)) {
            // Fingers on one spot give no ratio: skip the step rather than set a size of NaN or 0.
            if (_pinchStartDistance < MinPinchDistance || distance < MinPinchDistance) return;
            // The ratio is taken from the start of the pinch, so errors do not build up between
            // frames. A size of 6 with fingers going from 200 to 400 apart becomes 3, which zooms
            // in.
            const float size = ClampToRange(_cameraOrthographicSize * _pinchStartDistance / distance, _cameraOrthSize);
            SetorthographicSize(size);
            OnTouchMovePinch.Invoke();
        }
        return;
    }
    // Any other number of touches ends the pinch, and a new one needs a fresh second touch.
    _pinchBegin = false;
}

// Documents set the serialized fields (_camera, _boundsCollider, _cameraOrthSize,
// _defaultCameraOrthSize); the touch callbacks are bound by the owning scene, whose handler turns
// them into events on SceneContext.EventManager, which is where scripts listen.
namespace {
// Reading one answers whether it has a listener (the callbacks live in the camera, which scripts
// may outlive, so they are not handed out).
template <auto Member>
auto TouchCallback() {
    return [](const SceneCamera& c) { return (c.*Member).HasListeners(); };
}
}  // namespace

ENGINE_REGISTER(SceneCamera) {
    using M = SceneCamera;
    using Fn = std::optional<engine::lua::LuaFunction>;
    // Assigning a touch callback from a script clears the listeners already there, those bound in
    // code included. The underscored properties share their accessors with the public names, so
    // both forms act alike.
    engine::lua::Class<M>("VIror.SceneCamera").Base<engine::Behaviour>()
        .Property("OnTouchBegin", TouchCallback<&M::OnTouchBegin>(), [](M& c, const Fn& f) { AssignScriptListener(c.OnTouchBegin, f); })
        .Property("OnTouchFirstMove", TouchCallback<&M::OnTouchFirstMove>(),
                  [](M& c, const Fn& f) { AssignScriptListener(c.OnTouchFirstMove, f); })
        .Property("OnTouchMove", TouchCallback<&M::OnTouchMove>(), [](M& c, const Fn& f) { AssignScriptListener(c.OnTouchMove, f); })
        .Property("OnTouchEnd", TouchCallback<&M::OnTouchEnd>(), [](M& c, const Fn& f) { AssignScriptListener(c.OnTouchEnd, f); })
        .Property("OnTouchCancel", TouchCallback<&M::OnTouchCancel>(), [](M& c, const Fn& f) { AssignScriptListener(c.OnTouchCancel, f); })
        .Property("OnTouchLongTouch", TouchCallback<&M::OnTouchLongTouch>(),
                  [](M& c, const Fn& f) { AssignScriptListener(c.OnTouchLongTouch, f); })
        .Property("OnTouchMovePinch", TouchCallback<&M::OnTouchMovePinch>(),
                  [](M& c, const Fn& f) { AssignScriptListener(c.OnTouchMovePinch, f); })
        .Property("_camera", &M::GetCamera, &M::SetCamera)
        .Property("_boundsCollider", &M::GetBoundsCollider, &M::SetBoundsCollider)
        .Property("_cameraOrthSize", &M::GetCameraOrthSizeRange,
                  [](M& m, Range r) { m.SetMaxMinOrthSize(r.min, r.max); })
        .Property("_defaultCameraOrthSize", &M::GetdefaultCameraOrthSize, &M::SetdefaultCameraOrthSize)
        .Property("_sceneBound", &M::GetSceneBound, &M::SetSceneBound)
        .Constant("ScrollWheel", M::ScrollWheel)
        .Property("Camera", &M::GetCamera)
        .Property("inputEnable", &M::GetinputEnable, &M::SetinputEnable)
        .Property("TouchMoveEnable", &M::GetTouchMoveEnable, &M::SetTouchMoveEnable)
        .Property("CheckUITargetTouchEnd", &M::GetCheckUITargetTouchEnd, &M::SetCheckUITargetTouchEnd)
        .Property("SceneBound", &M::GetSceneBound, &M::SetSceneBound)
        .Property("BoundsCollider", &M::GetBoundsCollider, &M::SetBoundsCollider)
        .Property("LinkObject", &M::GetLinkObject, &M::SetLinkObject)
        .Property("defaultCameraOrthSize", &M::GetdefaultCameraOrthSize, &M::SetdefaultCameraOrthSize)
        .Property("orthographicSize", &M::GetorthographicSize, &M::SetorthographicSize)
        .Property("Center", &M::GetCenter, &M::SetCenter)
        .Method("LookAt", &M::LookAt)
        .Method("Translate", &M::Translate)
        .Method("SetMaxMinOrthSize", &M::SetMaxMinOrthSize)
        .Method("IntersectCircle", &M::IntersectCircle)
        .Method("CameraShake", &M::CameraShake)
        .DocumentOnly({"_camera", "_boundsCollider", "_cameraOrthSize", "_defaultCameraOrthSize", "_sceneBound"});
}

}  // namespace VIror
