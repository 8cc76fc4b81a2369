/*
 * Stores bool parameters in a flat list keyed by name hash and, when the one named by
 * lookParameter is set, swaps the sprite of the renderer on the same object. Callers with a name
 * go through StringToHash first, so both forms reach the same entry.
 */
#include "engine/render/Animator.h"

#include "engine/core/GameObject.h"
#include "engine/lua/Register.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {

int Animator::StringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    // Unsigned, so that bytes above 127 are not sign-extended into the upper bits of h.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void Animator::SetBool(int id, bool value) {
    bool found = false;
    for (auto& [key, v] : m_bools)
        if (key == id) {
            v = value;
            found = true;
        }
    if (!found) m_bools.emplace_back(id, value);
    // The value is already stored here, so GetBool answers correctly even when no sprite changes.
    // The sprite is set again on every matching call, also when the value stays the same.
    if (lookParameter.empty() || id != StringToHash(lookParameter)) return;
    Sprite* look = value ? trueSprite.Get() : falseSprite.Get();
    if (!look) return;
    if (auto* r = GetGameObject()->GetComponent<SpriteRenderer>()) r->SetSprite(look);
}

bool Animator::GetBool(int id) const {
    for (auto& [key, v] : m_bools)
        if (key == id) return v;
    return false;
}

// SetBool and GetBool are overloaded, so lambdas pick the hash and the name form explicitly.
ENGINE_REGISTER(Animator) {
    lua::Class<Animator>("engine.Animator").Base<Behaviour>()
        .Static("StringToHash", &Animator::StringToHash)
        .Method("SetBool", [](Animator& a, int id, bool v) { a.SetBool(id, v); })
        .Method("SetBool", [](Animator& a, std::string_view name, bool v) { a.SetBool(name, v); })
        .Method("GetBool", [](Animator& a, int id) { return a.GetBool(id); })
        .Method("GetBool", [](Animator& a, std::string_view name) { return a.GetBool(name); })
        .Field("lookParameter", &Animator::lookParameter)
        .Field("trueSprite", &Animator::trueSprite)
        .Field("falseSprite", &Animator::falseSprite);
}

}  // namespace engine
