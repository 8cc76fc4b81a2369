#pragma once
// Follows the visibility of a bounding circle: while the circle is out of the culling camera's
// view (or alwaysCull is set) the listed objects are switched off, and with cullAnimation the
// skeletal animation, the mesh renderer and the particle renderer of this object too. Registers
// with CullingMgr while enabled. Main thread only.
#include <vector>

#include "VIror/Base/RangeCircle.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/render/CullingGroup.h"

namespace VIror {

class Culling : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "Culling"; }

    RangeCircle _bounding{{0, 0}, 1};
    std::vector<engine::Ref<engine::GameObject>> _gameObjectList;
    bool _cullAnimation = false;
    int cullingIndex = -1;
    bool _visible = true;
    bool _bAlwaysCull = false;

    // Lists obj (null and listed objects are ignored) and sets it active when the last visibility
    // applied was visible.
    void AddGameObject(engine::GameObject* obj);
    // Unlists obj; its active state stays as it is.
    void RemoveGameObject(engine::GameObject* obj);

    bool GetCullAnimation() const { return _cullAnimation; }
    void SetCullAnimation(bool v) { _cullAnimation = v; }
    float GetRadius() const { return _bounding.radius; }
    void SetRadius(float r) { _bounding.radius = r; }
    engine::Vector3 GetCenter() const { return {_bounding.center.x, _bounding.center.y, 0}; }
    void SetCenter(engine::Vector3 c) { _bounding.center = {c.x, c.y}; }
    bool GetAlwaysCull() const { return _bAlwaysCull; }
    // Stores the flag and applies the last visibility again.
    void SetAlwaysCull(bool v);

    // The circle's centre through this object's transform; the radius as stored (never scaled).
    engine::BoundingSphere GetBoundingSphere() const;
    // Internal: applies a visibility to the listed objects (and, with cullAnimation, this object's
    // animation and renderers).
    void onVisibleChange(bool visible);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace VIror
