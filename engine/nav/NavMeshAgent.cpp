/*
 * Walks an object in a straight line to a stored point and exposes the agent to Lua.
 * SetDestination only records the target and raises m_hasPath; Update does the moving and lowers
 * the flag on arrival.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"

namespace engine {

bool NavMeshAgent::SetDestination(Vector3 target) {
    m_destination = target;
    m_hasPath = true;
    return true;
}

float NavMeshAgent::GetRemainingDistance() const {
    return m_hasPath ? (m_destination - GetTransform()->GetPosition()).Magnitude() : 0.0f;
}

void NavMeshAgent::Update() {
    if (!m_hasPath) return;
    Transform* t = GetTransform();
    // The step scales with frame time: at speed 3.5, a frame of 0.02 s moves 0.07 units.
    const Vector3 next = Vector3::MoveTowards(t->GetPosition(), m_destination, speed * Time::GetDeltaTime());
    t->SetPosition(next);
    // m_destination keeps its value after arrival; only the flag ends the walk.
    if (next == m_destination) m_hasPath = false;
}

ENGINE_REGISTER(NavMeshAgent) {
    lua::Class<NavMeshAgent>("engine.NavMeshAgent")
        .Base<Behaviour>()
        .Method("SetDestination", &NavMeshAgent::SetDestination)
        .Property("destination", &NavMeshAgent::GetDestination, [](NavMeshAgent& a, Vector3 v) { a.SetDestination(v); })
        .Property("hasPath", &NavMeshAgent::HasPath)
        .Property("remainingDistance", &NavMeshAgent::GetRemainingDistance)
        .Field("speed", &NavMeshAgent::speed);
}

}  // namespace engine
