#pragma once
// Collects every enabled Culling into one engine culling group tested against cullingCamera, feeds
// it the components' spheres once per frame and applies the visibility changes it reports, one
// pass late: the changes the group reports while frame N is drawn, and the first states looked up
// in frame N, are applied in the pass of frame N + 1 (first states first). Registered with the
// Scheduler exactly while a component is registered. Main thread only.
#include <memory>
#include <vector>

#include "VIror/Base/IUpdate.h"
#include "VIror/Base/Singleton.h"
#include "engine/base/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/CullingGroup.h"

namespace VIror {

class Culling;

class CullingMgr : public Singleton<CullingMgr>, public IUpdate {
public:
    struct CullingResult {
        int index = 0;
        bool hasBecomeVisible = false;
        bool hasBecomeInvisible = false;
    };

    ~CullingMgr() override;

    // Creates the group (and the scheduler entry) when there is none; appends a component that is
    // not registered yet, whose first state is looked up at the next pass.
    void AddCulling(Culling* culling);
    // Takes the component out; the group goes when the last one leaves (the arrays stay for reuse).
    void RemoveCulling(Culling* culling);
    void OnUpdate(const std::any& param) override;

    engine::Camera* GetCullingCamera() const;
    void SetCullingCamera(engine::Camera* camera);
    const std::shared_ptr<engine::CullingGroup>& GetCullingGroup() const { return m_CullingGroup; }

    // Internal: the registered components, and the sphere array handed to the group.
    const std::vector<Culling*>& GetCullingList() const { return m_CullingList; }
    const std::vector<engine::BoundingSphere>& GetBoundingSpheres() const { return m_BoundingSpheres; }

private:
    friend class Singleton<CullingMgr>;
    CullingMgr() = default;
    void onStateChanged(const engine::CullingGroupEvent& e);
    void DropGroup();

    std::vector<Culling*> m_CullingList;
    std::vector<Culling*> m_AddCullingList;
    std::vector<Culling*> m_SaveCullingList;
    std::shared_ptr<engine::CullingGroup> m_CullingGroup;
    std::vector<engine::BoundingSphere> m_BoundingSpheres;
    engine::Ref<engine::Camera> m_Camera;
    std::vector<CullingResult> m_ResultList;
    // Components whose sphere index moved in this pass (a component before them left): their first
    // state at the new index is looked up like a new component's. Kept to reuse its storage.
    std::vector<Culling*> m_MovedList;
};

}  // namespace VIror
