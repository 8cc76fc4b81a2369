#pragma once
// Before its first frame: `target` defaults to its own transform; starts a punch of the scale by
// (0.2, -0.2, 0) over 1.5 s (vibrato 1, elasticity 1) and, after a delay of 0.8 s, a move of the
// local y to 0.1 over 0.6 s. `meshRenderer` is read by nothing.
#include "engine/base/Object.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Fwd.h"
#include "engine/render/Fwd.h"

class TestTween : public engine::Behaviour {
public:
    const char* GetTypeName() const override { return "TestTween"; }
    void Start() override;

    engine::Ref<engine::Transform> target;
    engine::Ref<engine::MeshRenderer> meshRenderer;
};
