#pragma once
// A decorative emitter: every few seconds it releases copies of its templates at random points of
// a rectangle around itself; each copy drifts in one direction at its own speed, fades in, stays,
// fades out and is destroyed when its life ends. Runs from its own object's frame callback. The
// particle records are pooled across all emitters. Main thread.
#include <memory>
#include <vector>

#include "VIror/Base/Pool/ObjectPool.h"
#include "VIror/Base/Range.h"
#include "VIror/Base/RangeInt.h"
#include "engine/core/Behaviour.h"
#include "engine/math/Vector.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {
class GameObject;
class Renderer;
}  // namespace engine

namespace VIror {

class ObjectMoveEmitter : public engine::Behaviour {
public:
    class Particle {
    public:
        static constexpr const char* ID_COLOR = "_Color";
        float lifeTime = 0, fadeInTime = 0, fadeOutTime = 0;
        engine::Vector3 moveDir{};
        float moveSpeed = 0;  // local units per frame
        engine::Ref<engine::GameObject> gameObject;
        float delay = 0;  // age in seconds
        std::vector<engine::Renderer*> rendererList;
        float lastAlpha = 0;

        Particle() { Clear(); }
        // Collects the renderers of the copy and its children, inactive ones included.
        void Start();
        // Ages the particle by dt; true when its life is over (it then neither moves nor fades).
        bool Update(float dt);
        void SetAlpha(float alpha);
        // Age 0, the copy destroyed, no renderers, alpha 0.
        void Clear();
        engine::MaterialPropertyBlock& propertyBlock();

    private:
        std::unique_ptr<engine::MaterialPropertyBlock> _propertyBlock;
    };

    static inline float MoveScale = 0.005f;

    std::vector<engine::GameObject*> _gameObjectList;
    engine::Vector3 _emitBound{1, 1, 1};
    Range _emitTime{10, 12};
    RangeInt _emitCount{1, 1};
    engine::Vector3 _moveDir{1, 0, 0};
    Range _moveSpeed{1, 3};
    Range _lifeTime{12, 15};
    float _fadeInTime = 3, _fadeOutTime = 3;
    float _delayTime = 0;
    std::vector<std::unique_ptr<Particle>> _particleList;
    std::vector<Particle*> _deathParticleList;

    const char* GetTypeName() const override { return "ObjectMoveEmitter"; }
    void Awake() override;
    void Update() override;
    std::unique_ptr<Particle> EmitParticle();

private:
    static ObjectPool<Particle>& Pool();
};

}  // namespace VIror
