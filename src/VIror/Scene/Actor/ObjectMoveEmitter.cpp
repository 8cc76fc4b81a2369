/*
 * Counts down to the next emission, clones randomly chosen templates, then ages the live particles
 * in the same pass. Live records are owned by _particleList, while _deathParticleList only borrows
 * pointers to them for the length of one pass. A finished record moves from there to a pool shared
 * by all emitters, whose callback destroys the copy and resets the record. In EmitParticle the
 * copy must be assigned before Start, because Start collects the renderers from it and SetAlpha
 * writes only to those.
 */
#include "VIror/Scene/Actor/ObjectMoveEmitter.h"

#include "engine/lua/Register.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Instantiate.h"

namespace VIror {

void ObjectMoveEmitter::Particle::Start() {
    rendererList.clear();
    if (engine::GameObject* go = gameObject.Get()) go->GetComponentsInChildren<engine::Renderer>(rendererList, true);
}

bool ObjectMoveEmitter::Particle::Update(float dt) {
    delay += dt;
    if (lifeTime <= delay) return true;
    // Alpha follows the age: with a life of 12 and fades of 3, age 1.5 gives 1.5 / 3 = 0.5 and age
    // 10.5 gives 1 - (10.5 - 9) / 3 = 0.5.
    if (fadeInTime > 0 && delay <= fadeInTime) {
        SetAlpha(delay / fadeInTime);
    } else if (fadeInTime <= 0 && delay <= lifeTime - fadeOutTime) {
        SetAlpha(1);  // no fade-in: shown at once (never 0 / 0)
    } else if (delay > lifeTime - fadeOutTime) {
        SetAlpha(fadeOutTime > 0 ? 1 - (delay - (lifeTime - fadeOutTime)) / fadeOutTime : 0.0f);
    }
    if (engine::GameObject* go = gameObject.Get()) {
        engine::Transform* t = go->GetTransform();
        t->SetLocalPosition(t->GetLocalPosition() + moveDir * moveSpeed);
    }
    return false;
}

engine::MaterialPropertyBlock& ObjectMoveEmitter::Particle::propertyBlock() {
    // Created on first use and kept by Clear, so a recycled record reuses its block.
    if (!_propertyBlock) _propertyBlock = std::make_unique<engine::MaterialPropertyBlock>();
    return *_propertyBlock;
}

void ObjectMoveEmitter::Particle::SetAlpha(float alpha) {
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == lastAlpha) return;
    lastAlpha = alpha;
    engine::MaterialPropertyBlock& block = propertyBlock();
    for (engine::Renderer* r : rendererList) {
        if (!r || r->IsDestroyed()) continue;
        // Reads the renderer's current block first, because setting a block replaces the previous
        // one and its other overrides would be lost.
        r->GetPropertyBlock(block);
        block.SetColor(ID_COLOR, engine::Color(1, 1, 1, alpha));
        r->SetPropertyBlock(&block);
    }
}

void ObjectMoveEmitter::Particle::Clear() {
    delay = 0;
    if (engine::GameObject* go = gameObject.Get()) engine::Object::Destroy(go);
    gameObject.Reset();
    rendererList.clear();
    lastAlpha = 0;
}

ObjectPool<ObjectMoveEmitter::Particle>& ObjectMoveEmitter::Pool() {
    static ObjectPool<Particle> pool(nullptr, [](Particle& p) { p.Clear(); });
    return pool;
}

void ObjectMoveEmitter::Awake() {
    _moveDir = _moveDir.Normalized();  // zero when its length is 1e-5 or less
}

void ObjectMoveEmitter::Update() {
    if (_gameObjectList.empty()) return;
    const float dt = engine::Time::GetDeltaTime();
    // The countdown starts at 0, so the first frame with a positive dt already emits; later waits
    // are drawn from _emitTime.
    _delayTime -= dt;
    if (_delayTime < 0) {
        _delayTime = engine::Random::Range(_emitTime.min, _emitTime.max);
        const int n = engine::Random::Range(_emitCount.min, _emitCount.max);
        for (int i = 0; i < n; ++i)
            if (auto p = EmitParticle()) _particleList.push_back(std::move(p));
    }
    // Finished particles are only noted here, since erasing from the list inside this loop would
    // invalidate its iterators. Particles emitted above take part at once.
    for (auto& p : _particleList)
        if (p->Update(dt)) _deathParticleList.push_back(p.get());
    if (_deathParticleList.empty()) return;
    for (Particle* dead : _deathParticleList) {
        const auto it = std::find_if(_particleList.begin(), _particleList.end(),
                                     [dead](const std::unique_ptr<Particle>& p) { return p.get() == dead; });
        if (it == _particleList.end()) continue;
        // Ownership is moved out before the erase, which would otherwise delete the record. The
        // erase shifts only the smart pointers, so the remaining raw pointers in the death list
        // stay valid.
        std::unique_ptr<Particle> owned = std::move(*it);
        _particleList.erase(it);
        Pool().Release(std::move(owned));
    }
    _deathParticleList.clear();
}

std::unique_ptr<ObjectMoveEmitter::Particle> ObjectMoveEmitter::EmitParticle() {
    // Needs at least one template; Update has already returned when the list is empty.
    engine::GameObject* original =
        _gameObjectList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(_gameObjectList.size())))];
    if (!original || original->IsDestroyed()) return nullptr;
    engine::GameObject* copy = engine::Instantiate(original);
    copy->SetActive(true);
    std::unique_ptr<Particle> p = Pool().Get();
    p->gameObject = copy;
    p->fadeInTime = _fadeInTime;
    p->fadeOutTime = _fadeOutTime;
    p->lifeTime = engine::Random::Range(_lifeTime.min, _lifeTime.max);
    // Stretches a short life so that the fades cannot overlap: a draw of 5 with fades of 3 and 3
    // becomes 6.
    if (p->lifeTime <= p->fadeInTime + p->fadeOutTime) p->lifeTime = p->fadeInTime + p->fadeOutTime;
    p->moveDir = _moveDir;
    // Scaled once, at emission: a speed of 2 at the default scale gives 0.01 units per frame, and
    // a later change of MoveScale reaches only new copies.
    p->moveSpeed = MoveScale * engine::Random::Range(_moveSpeed.min, _moveSpeed.max);
    engine::Transform* self = GetTransform();
    // Centres the rectangle on the emitter: a width of 4 gives x offsets from -2 to 2.
    const engine::Vector3 offset{engine::Random::Range(0.0f, _emitBound.x) - _emitBound.x / 2,
                                 engine::Random::Range(0.0f, _emitBound.y) - _emitBound.y / 2, 0};
    copy->GetTransform()->SetLocalPosition(self->GetLocalPosition() + offset);
    // The copy becomes a sibling of the emitter, and false keeps the local position just set.
    // Moving the emitter afterwards does not carry along copies already released.
    copy->GetTransform()->SetParent(self->GetParent(), false);
    p->Start();
    return p;
}

ENGINE_REGISTER(ObjectMoveEmitter) {
    engine::lua::Class<ObjectMoveEmitter>("VIror.ObjectMoveEmitter").Base<engine::Behaviour>()
        .StaticProperty("MoveScale", [] { return ObjectMoveEmitter::MoveScale; },
                        [](float v) { ObjectMoveEmitter::MoveScale = v; })
        .Field("_gameObjectList", &ObjectMoveEmitter::_gameObjectList)
        .Field("_emitBound", &ObjectMoveEmitter::_emitBound)
        .Field("_emitTime", &ObjectMoveEmitter::_emitTime)
        .Field("_emitCount", &ObjectMoveEmitter::_emitCount)
        .Field("_moveDir", &ObjectMoveEmitter::_moveDir)
        .Field("_moveSpeed", &ObjectMoveEmitter::_moveSpeed)
        .Field("_lifeTime", &ObjectMoveEmitter::_lifeTime)
        .Field("_fadeInTime", &ObjectMoveEmitter::_fadeInTime)
        .Field("_fadeOutTime", &ObjectMoveEmitter::_fadeOutTime)
        .DocumentOnly({"_gameObjectList", "_emitBound", "_emitTime", "_emitCount", "_moveDir", "_moveSpeed", "_lifeTime",
                       "_fadeInTime", "_fadeOutTime"});
}

}  // namespace VIror
