#pragma once
// Before its first frame: takes the navigation agent of its object and sends it to the world
// position of `target`.
#include "engine/base/Object.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fwd.h"
#include "engine/nav/Fwd.h"

namespace VIror::Test {

class TestNavAgent : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "TestNavAgent"; }
    void Start() override;

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::NavMeshAgent> myAgent;
};

}  // namespace VIror::Test
