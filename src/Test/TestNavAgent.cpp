/*
 * Sends the navigation agent on the component's own object to a target once, at start; the
 * position is read a single time.
 */
#include "Test/TestNavAgent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/lua/Register.h"
#include "engine/nav/NavMeshAgent.h"

namespace VIror::Test {

void TestNavAgent::Start() {
    myAgent = GetGameObject()->GetComponent<engine::NavMeshAgent>();
    // Without an agent or a target no destination is set and the object stays unsent.
    if (engine::NavMeshAgent* agent = myAgent.Get(); agent && target) agent->SetDestination(target->GetPosition());
}

ENGINE_REGISTER(TestNavAgent) {
    using T = TestNavAgent;
    engine::lua::Class<T>("VIror.Test.TestNavAgent")
        .DocumentsOnly()
        .Base<engine::Behaviour>()
        .Property("target", [](const T* t) { return t->target.Get(); }, [](T* t, engine::Transform* v) { t->target = v; })
        .DocumentOnly({"target"});
}

}  // namespace VIror::Test
