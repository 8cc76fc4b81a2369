#pragma once
// The component on a tilemap scene's camera object. Each frame it reads touches or the mouse and
// turns them into seven callbacks (press, first move, move, release, cancel, long touch, pinch),
// pans the orthographic camera by drags (SceneContext::CameraMoveSpeed world units per pixel),
// zooms it by the wheel and by a two-finger pinch within a size range, keeps the visible
// rectangle inside the scene's bounds, follows a linked object, scrolls by itself while an edit
// state asks for it, and starts camera shakes. Main thread only.
#include "VIror/Base/Range.h"
#include "VIror/Scene/SceneCallback.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/math/Geometry.h"
#include "engine/physics2d/Fwd.h"
#include "engine/render/Fwd.h"

namespace VIror {

class CameraShakeAction;

class SceneCamera : public engine::Behaviour {
public:
    static constexpr const char* ScrollWheel = "Mouse ScrollWheel";

    const char* GetTypeName() const override { return "SceneCamera"; }

    // Press; first move step of a press; each move step (a true answer keeps the camera still for
    // that step); release; cancel; long touch; pinch step.
    SceneCallback<void> OnTouchBegin;
    SceneCallback<void> OnTouchFirstMove;
    SceneCallback<bool> OnTouchMove;
    SceneCallback<void> OnTouchEnd;
    SceneCallback<void> OnTouchCancel;
    SceneCallback<void> OnTouchLongTouch;
    SceneCallback<void> OnTouchMovePinch;

    bool bTouchMoveEnable = true;         // drags report moves and pan
    bool bCheckUITargetTouchEnd = false;  // a release over the UI is not reported

    // The camera driven. Without one set, the engine's main camera is taken at first use and kept
    // (this object's own camera when there is no main camera).
    engine::Camera* GetCamera();
    void SetCamera(engine::Camera* camera);

    bool GetinputEnable() const { return _inputEnable; }
    void SetinputEnable(bool v) { _inputEnable = v; }
    bool GetTouchMoveEnable() const { return bTouchMoveEnable; }
    void SetTouchMoveEnable(bool v) { bTouchMoveEnable = v; }
    bool GetCheckUITargetTouchEnd() const { return bCheckUITargetTouchEnd; }
    void SetCheckUITargetTouchEnd(bool v) { bCheckUITargetTouchEnd = v; }
    // Scene rectangle (xMin, xMax, yMin, yMax) in world units; all zero: the collider decides.
    engine::Vector4 GetSceneBound() const { return _sceneBound; }
    void SetSceneBound(engine::Vector4 v) { _sceneBound = v; }
    engine::Collider2D* GetBoundsCollider() const;
    void SetBoundsCollider(engine::Collider2D* c);
    engine::GameObject* GetLinkObject() const { return _linkObject.Get(); }
    void SetLinkObject(engine::GameObject* go) { _linkObject = go; }
    float GetdefaultCameraOrthSize() const { return _defaultCameraOrthSize; }
    void SetdefaultCameraOrthSize(float v) { _defaultCameraOrthSize = v; }
    Range GetCameraOrthSizeRange() const { return _cameraOrthSize; }

    // The camera's size; setting a different one applies it and re-limits the view, without the
    // zoom range.
    float GetorthographicSize();
    void SetorthographicSize(float size);
    // The point the camera looks at; setting it re-limits the view.
    engine::Vector3 GetCenter() const { return _viewBounds.center; }
    void SetCenter(engine::Vector3 c);
    // The visible rectangle: centre and half-extents (z half-extent 0.5).
    engine::Bounds GetViewBounds() const { return _viewBounds; }

    void LookAt(engine::Vector3 pos) { SetCenter(pos); }
    void Translate(engine::Vector3 translate);
    void SetMaxMinOrthSize(float min, float max) { _cameraOrthSize = Range(min, max); }
    // Whether a circle touches the visible rectangle.
    bool IntersectCircle(engine::Vector3 worldCenter, float radius) const;
    // Adds the shake component on first use, then starts it (see CameraShakeAction::StartShake).
    void CameraShake(engine::Vector3 posshake, engine::Vector3 angleshake, int fccount, bool fixshake);

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Camera> _camera;
    engine::Ref<engine::Collider2D> _boundsCollider;
    Range _cameraOrthSize{1.8f, 3.6f};
    float _defaultCameraOrthSize = 4.0f;
    engine::Vector2 _lastScreenSize;
    float _lastOrthographicSize = 0;
    engine::Bounds _viewBounds;
    float _cameraZ = -10.0f;
    float _cameraOrthographicSize = 0;
    float _cameraMoveMaxDistance = 10.0f;
    bool _firstMove = false;
    bool _mouseDown = false;
    int _fingerDownId = 0;
    float _mouseBeginLongTouchTime = 0;
    float _mouseMaxLongTouchTime = 0.3f;
    bool _mouseBeginLongTouch = false;
    bool _mouseMoving = false;
    bool _hasMultiTouch = false;
    engine::Vector3 _mouseDownSceenPos;
    engine::Ref<engine::GameObject> _linkObject;
    engine::Ref<CameraShakeAction> _cameraShake;
    float _pinchStartDistance = 0;
    bool _pinchBegin = false;
    bool _inputEnable = true;
    engine::Vector4 _sceneBound;

    void UpdateViewBounds();
    void AdjustViewBounds();
    void AdjustClosePoint(engine::Vector3 p);
    void UpdateInput();
    void UpdateTouchMove(bool multiTouch);
    void UpdateTouchPinch();
    void CancelPress();
};

}  // namespace VIror
