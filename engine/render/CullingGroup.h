#pragma once
// A group of bounding spheres tested against one camera each frame, in the frame loop's culling
// step (after LateUpdate, before the cameras draw). The spheres live in an array the owner keeps and
// hands over with SetBoundingSpheres; the first GetBoundingSphereCount of them are tested. A sphere
// is visible when it overlaps the camera's view box (orthographic: the view rectangle widened by the
// radius, between the near and far planes). Each test that changes a sphere's state reports it
// through onStateChanged, on the main thread, while the group is tested; a sphere's first test
// reports when it is visible. Testing allocates nothing. Main thread only.
#include <functional>
#include <vector>

#include "engine/base/Object.h"
#include "engine/math/Vector.h"

namespace engine {

class Camera;

struct BoundingSphere {
    Vector3 position;
    float radius = 0;
};

struct CullingGroupEvent {
    int index = 0;
    bool isVisible = false;
    bool wasVisible = false;
    bool hasBecomeVisible() const { return isVisible && !wasVisible; }
    bool hasBecomeInvisible() const { return !isVisible && wasVisible; }
};

class CullingGroup {
public:
    using StateChanged = std::function<void(const CullingGroupEvent&)>;

    CullingGroup();
    ~CullingGroup();
    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    Camera* GetTargetCamera() const;
    void SetTargetCamera(Camera* camera);

    // spheres stays the owner's; it must hold length entries until it is replaced or the group is
    // disposed. The sphere count is clamped to length.
    void SetBoundingSpheres(const BoundingSphere* spheres, int length);
    int GetBoundingSphereCount() const { return m_count; }
    void SetBoundingSphereCount(int count);

    // Whether sphere index is visible to the target camera now. The sphere is tested at once and
    // its state remembered, so the next test reports changes from this answer; false outside the
    // count or without a camera.
    bool IsVisible(int index);

    StateChanged onStateChanged;

    // Stops testing and forgets the spheres and the callback; the group can be used again.
    void Dispose();
    bool IsDisposed() const { return m_disposed; }

    // Tests one group now (the frame loop calls EvaluateAll).
    void Evaluate();
    // Tests every live group, in creation order.
    static void EvaluateAll();

private:
    struct View;
    bool Test(const View& view, const BoundingSphere& s) const;
    bool MakeView(View& out) const;

    Ref<Camera> m_camera;
    const BoundingSphere* m_spheres = nullptr;
    int m_length = 0;
    int m_count = 0;
    // Per sphere: 0 not tested yet, 1 invisible, 2 visible.
    std::vector<uint8_t> m_state;
    bool m_disposed = false;
};

}  // namespace engine
