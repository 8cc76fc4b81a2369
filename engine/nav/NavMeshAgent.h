#pragma once
// A navigation agent stand-in: given a destination, it walks its object there in a straight line
// at `speed` world units per second of game time, one step each frame, and stops on it. There is
// no mesh: every point is reachable.
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"

namespace engine {

class NavMeshAgent : public Behaviour {
public:
    const char* GetTypeName() const override { return "NavMeshAgent"; }
    void Update() override;

    // Sets the destination and starts walking; answers true (every point is reachable).
    bool SetDestination(Vector3 target);
    Vector3 GetDestination() const { return m_destination; }
    bool HasPath() const { return m_hasPath; }
    // Straight-line distance to the destination; 0 without one.
    float GetRemainingDistance() const;
    float speed = 3.5f;

private:
    Vector3 m_destination;
    bool m_hasPath = false;
};

}  // namespace engine
